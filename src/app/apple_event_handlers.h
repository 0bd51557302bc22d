// The events the program answers, installed once at start-up: recording on
// and off ('aevt'/'rec1', 'rec0': a transcript line each), the preferences
// window ('aevt'/'pref'), an address to open ('GURL', any id), files to
// open ('aevt'/'odoc') and a launch without arguments ('aevt'/'rapp').
// Files and reopening wait for the end of the launch, their senders with
// them; an address is opened at once.
#pragma once

#include "app/apple_event_manager.h"

inline constexpr DescType kCoreEventClass = MakeDescType("aevt");
inline constexpr DescType kAEStartRecording = MakeDescType("rec1");
inline constexpr DescType kAEStopRecording = MakeDescType("rec0");
inline constexpr DescType kAEShowPreferences = MakeDescType("pref");
inline constexpr DescType kAEOpenDocuments = MakeDescType("odoc");
inline constexpr DescType kAEReopenApplication = MakeDescType("rapp");
inline constexpr DescType kInternetEventClass = MakeDescType("GURL");
inline constexpr DescType kAEGetURL = MakeDescType("GURL");

void InstallAppleEventHandlers();

OSErr HandleStartRecordingEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandleStopRecordingEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandlePreferencesEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandleGetURLEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandleOpenDocumentsEvent(const AppleEventMessage& event, AEDesc& reply);
OSErr HandleReopenApplicationEvent(const AppleEventMessage& event, AEDesc& reply);
