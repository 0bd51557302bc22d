// The events the program answers, installed once at start-up: recording on
// and off ('aevt'/'rec1', 'rec0': a transcript line each), the preferences
// window ('aevt'/'pref'), an address to open ('GURL', any id), an editor's
// save or close of a file being edited ('R*ch'/'FMod', 'FCls'), a droplet
// opened or given items ('LdRa'/'Drop'), files to open ('aevt'/'odoc') and
// a launch without arguments ('aevt'/'rapp'). Editor events, files and
// reopening wait for the end of the launch, their senders with them; an
// address and a droplet are handled at once.
#pragma once

#include "app/apple_event_manager.h"
#include "engine/browse/name_commands.h"

#include <functional>

inline constexpr DescType kCoreEventClass = MakeDescType("aevt");
inline constexpr DescType kAEStartRecording = MakeDescType("rec1");
inline constexpr DescType kAEStopRecording = MakeDescType("rec0");
inline constexpr DescType kAEShowPreferences = MakeDescType("pref");
inline constexpr DescType kAEOpenDocuments = MakeDescType("odoc");
inline constexpr DescType kAEReopenApplication = MakeDescType("rapp");
inline constexpr DescType kInternetEventClass = MakeDescType("GURL");
inline constexpr DescType kAEGetURL = MakeDescType("GURL");
inline constexpr DescType kExternalEditorEventClass = MakeDescType("R*ch");
inline constexpr DescType kAEModifiedFile = MakeDescType("FMod");
inline constexpr DescType kAEClosedFile = MakeDescType("FCls");
inline constexpr DescType kDropletEventClass = MakeDescType("LdRa");
inline constexpr DescType kAEDroplet = MakeDescType("Drop");
inline constexpr AEKeyword keyDestination = MakeDescType("dest");
inline constexpr AEKeyword keyDroppedItems = MakeDescType("Itms");
inline constexpr AEKeyword keySenderToken = MakeDescType("Tokn");
inline constexpr AEKeyword keyNewLocation = MakeDescType("New?");

// Where the address and droplet handlers send their commands: the engine's
// do_name_command, or a recorder in tests.
using NameCommandRunner = std::function<int32_t(const NameCommand&)>;
void InstallAppleEventHandlers(NameCommandRunner runner = do_name_command);

OSErr HandleStartRecordingEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandleStopRecordingEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandlePreferencesEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandleGetURLEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandleExternalEditorEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandleDropletEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandleOpenDocumentsEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandleReopenApplicationEvent(const AppleEventMessage& event, AEDesc& reply);
