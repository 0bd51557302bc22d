// The start-up step that makes the program the desktop's handler of "ftps"
// addresses when it already handles "ftp" addresses: once per user
// ("UpdatedFTPSHelper"), so that another handler the user picks later is
// left alone. Runs after the preferences are loaded.
#pragma once

void TakeFTPSAddressesOnce();
