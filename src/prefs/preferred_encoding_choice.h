// Whether the user chose the encoding of server texts ("PreferredEncoding")
// or left it at its built-in default, when connections may take the
// encoding a server announces.
#pragma once

// True when a value the preference accepts is stored for "PreferredEncoding"
// in the user defaults or in the legacy defaults of an earlier version.
bool PreferredEncodingChosen();
// Stores the user's choice, even one equal to the built-in default, so that
// it is kept as a choice.
void ChoosePreferredEncoding(unsigned int encoding);
