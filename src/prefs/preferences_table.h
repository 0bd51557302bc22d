// The table of preferences: every program-wide setting, with its
// user-defaults key (spelled exactly as stored, "DefaultTransferWindowConentScale"
// included), its value type, compiled default, validator and the places in
// the legacy preference resources from which earlier versions' values are
// still read. The preferences are built before main in the order below,
// which is also their order in the registry (LoadAllPreferences,
// SaveAllPreferences); settings without a key are named after what they hold.
#pragma once

#include "prefs/preference.h"
#include "prefs/rect.h"
#include "prefs/text_encoding_preferences.h"

#include "system/alias.h"

#include <string>

extern Preference<short> NewLineStyle;
extern Preference<bool> TickleDuringTransfers;
extern Preference<short> DelayBetweenTransfers;
extern Preference<short> CacheTimeout;
extern Preference<bool> TickleServer;
extern Preference<Utilities::Alias> DownloadFolder;
extern Preference<bool> DisplayMessages;
extern Preference<bool> UseTypeImage;
extern Preference<bool> OmitDotFiles;
extern Preference<std::string> DefaultFont;
extern Preference<short> DefaultFontSize;
extern Preference<short> DefaultTabWidth;
extern Preference<Rect> TranscriptWindowPosition;
extern Preference<Rect> TransferWindowPosition;
extern Preference<bool> TranscriptInDebugLog;
extern Preference<Rect> TextWindowPosition;
extern Preference<Rect> InfoWindowPosition;
extern Preference<Rect> ConnectWindowPosition;
extern Preference<Rect> PreferencesWindowPosition;
extern Preference<Rect> ShortcutListWindowPosition;
extern Preference<Rect> ShortcutEditorWindowPosition;
extern Preference<Rect> FindWindowPosition;
extern Preference<Rect> EnterLongNameWindowPosition;
extern Preference<Rect> MirrorWindowPosition;
extern Preference<Rect> MediaWindowPosition;
extern Preference<bool> TranscriptVisible;
extern Preference<bool> ShortcutListVisible;
extern Preference<bool> TransferWindowExpanded;
extern Preference<bool> ShowConnectWindow;
extern Preference<short> DefaultBinaryUploadFormat;
extern Preference<unsigned short> DataPortMin;
extern Preference<unsigned short> DataPortMax;
extern Preference<short> DefaultDownloadMode;
extern Preference<bool> PreferPassiveMode;
extern Preference<bool> PreferEpsv;
extern Preference<bool> AskAboutUnknownHosts;
extern Preference<bool> UseSocksGateway;
extern Preference<std::string> SocksGateway;
extern Preference<unsigned short> SocksGatewayPort;
extern Preference<unsigned short> SocksVersion;
extern Preference<bool> UseProxyServer;
extern Preference<std::string> ProxyServer;
extern Preference<std::string> ProxyUsername;
extern Preference<std::string> ProxyPassword;
extern Preference<short> ProxyType;
extern Preference<int> MaxCacheSize;
extern Preference<bool> OverwriteFiles;
extern Preference<bool> DayMonthDates;
extern Preference<bool> CaseSensitiveNames;
extern Preference<bool> FoldersFirstSorting;
extern Preference<std::string> DefaultShortcutListFont;
extern Preference<short> DefaultShortcutListFontSize;
extern Preference<std::string> DefaultTransferWindowFont;
extern Preference<short> DefaultTransferWindowFontSize;
extern Preference<short> DefaultTransferWindowConentScale;
extern Preference<bool> EncodedNames;
extern Preference<bool> PowerUserAsync;
extern Preference<bool> MysteryItemsAreFiles;
extern Preference<bool> UseDownloadFolder;
extern Preference<std::string> DontProxyList;
extern Preference<bool> IgnoreCache;
extern Preference<bool> AutoCheckForUpdates;
extern Preference<double> AutoUpdateCheckInterval;
extern Preference<double> UpdateLastCheck;
extern Preference<double> UpdateSuccessfulCheck;
extern Preference<double> UpdateNextCheck;
extern Preference<int> TransferBufferSize;
extern Preference<bool> UseStouByDefault;
extern Preference<int> NotifyOptions;
extern Preference<std::string> NotifySound;
extern Preference<Rect> PreviousScreenBounds;
extern Preference<bool> NotifyBlinkIcon;
extern Preference<bool> TransferWindowShowNearestShortcut;
extern Preference<bool> FancyTransfers;
extern Preference<bool> SkeyMD5;
extern Preference<bool> NoAdat;
extern Preference<bool> NoMacb;
extern Preference<bool> NoMdtm;
extern Preference<bool> UnixListDashAL;
extern Preference<int> RetryDelay;
extern Preference<bool> DontUploadDotFiles;
extern Preference<bool> NewConnectionExpanded;
extern Preference<long long> LastRun;
extern Preference<bool> TextModeEditTransfers;
extern Preference<bool> KeepAliveWithPWD;
extern Preference<bool> DontPreserveDates;
extern Preference<bool> WarnInsecurePassword;
extern Preference<bool> WarnCleartextSecureServer;
extern Preference<bool> StrictCheckProtLevel;
extern Preference<bool> ForwardableCredentials;
extern Preference<bool> SendDummyPass;
extern Preference<bool> UseGSSChannelBindings;
extern Preference<bool> ValidateSSLCertificates;
extern Preference<unsigned int> SelectedPreferencesPane;
extern Preference<bool> RecordWindowMovement;
extern Preference<bool> UploadShowHidden;
extern Preference<bool> UseDataConnectionMagic;
extern Preference<short> SFTPUploadTextEOLStyle;
// 99, 100: PreferredEncoding, PreferredNormalizationForm (text_encoding_preferences.h)
extern Preference<unsigned int> MaxRecentConnections;
extern Preference<unsigned int> PasvTimeout;
extern Preference<unsigned int> RunnerSpeed;
extern Preference<unsigned int> PortTimeout;
extern Preference<unsigned int> PortNeverWorkedTimeout;
extern Preference<unsigned int> StallTimeout;
extern Preference<bool> PasvUseServerIP;
extern Preference<bool> UseFTPSTOUCommand;
extern Preference<bool> HaveAutomaticallyImportedShortcuts;
extern Preference<bool> LowerCaseVMSNames;
extern Preference<bool> ShowVMSVersionNumbers;
extern Preference<bool> CopyLudraAddresses;
extern Preference<bool> DecodingEnabled;
extern Preference<bool> QuarantineDownloads;
extern Preference<bool> QuarantineExpandedArchives;
extern Preference<bool> DisableQuickLook;
extern Preference<bool> BracketsAroundURLs;
extern Preference<int> ResourcePreservingUploadFormat;
extern Preference<bool> DisableAutoRetry;
extern Preference<bool> IgnoreDownloadPermissionErrors;
extern Preference<bool> DownloadLinksInFolders;
extern Preference<bool> CheckForFolderBeingUploadedUsingAbsolutePath;
extern Preference<bool> DisplayOverallProgress;
extern Preference<Utilities::Alias> DefaultShortcutsFile;
extern Preference<bool> KilobyteIs1024Bytes;
extern Preference<bool> StripTrailingSpacesOnUpload;
extern Preference<bool> AllowEmptySSHUsername;
extern Preference<bool> LimitSSLToTLS1point0;
extern Preference<bool> RequireTLS1point2;
extern Preference<bool> SupportSSLOnLion;
extern Preference<bool> IgnoreLeadingFilenameSpace;
extern Preference<bool> UseExternalEditorProtocol;
extern Preference<bool> UseRelativeDates;
extern Preference<bool> MultipleOutstandingSFTPReads;
extern Preference<bool> TransientFlag;
extern Preference<unsigned int> LegacyTextApplicationCreator;
extern Preference<std::string> LegacyTextEditorName;
extern Preference<unsigned int> LegacyTextEditorCreator;
extern Preference<std::string> LegacyImageEditorName;
extern Preference<unsigned int> LegacyImageEditorCreator;
extern Preference<unsigned int> LegacyDataApplicationCreator;
extern Preference<bool> LegacyTextAppendExtension;
extern Preference<bool> LegacyBinHexAppendExtension;
extern Preference<bool> LegacyMacBinaryAppendExtension;
extern Preference<bool> LegacyDataAppendExtension;
extern Preference<bool> LegacyStuffItAutoDecode;
extern Preference<bool> LegacyMacHostAutoDecode;
extern Preference<bool> LegacyMacBinaryAutoDecode;
extern Preference<bool> LegacyAppleSingleAutoDecode;
extern Preference<bool> LegacyBinHexAutoDecode;
extern Preference<std::string> DefaultShortcut;
extern Preference<unsigned int> DefaultConnectionType;
