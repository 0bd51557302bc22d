// The settings that the libraries below this one read at each use (the
// transcript's, the error alerts', the text conversions', the byte counts'
// and the name rules'), answered from the table of preferences. Start-up
// calls InstallPreferenceSettings once, before anything reads a setting;
// every program that links this library and reads the user's settings does
// the same, with or without windows.
#pragma once

void InstallPreferenceSettings();
