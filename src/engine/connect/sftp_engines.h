// The SFTP engines that the windows make for ssh connections. Options set
// here go to ssh before its own in every engine made afterwards: test
// programs name their own key and known-hosts file this way, since ssh
// reads the user's files from the account's home, never from $HOME.
#pragma once

#include <string>
#include <vector>

class GFTP;

// A new SFTP engine with the options below; null when memory runs out.
GFTP* new_sftp_engine();

void SetSSHOptionsForNewEngines(std::vector<std::string> options);
