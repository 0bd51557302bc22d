// Points the core and system libraries' setting readers at the real
// preferences. Start-up calls it once, before anything reads a setting.
#pragma once

void InstallPreferenceReaders();
