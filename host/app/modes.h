// Start modes chosen from the command line and the executable's name.
#pragma once

#include <string>
#include <vector>

namespace tessaro {

enum class Mode { Application, Version, Maj, Desinstaller, Installer, InstallerAdmin, DesinstallerAdmin };

struct Demarrage {
    Mode mode = Mode::Application;
    std::string fichier;  // project file named on the command line, or empty
    bool finImmediate = false;  // "--installer-admin" without its request file
    std::string requeteAdmin;   // last argument, for "--installer-admin"
};

// arguments: argv[0] first. Options are exact and case-sensitive; a later one replaces an earlier
// one; other arguments beginning with "--" are ignored; any other argument is the file to open.
// Without an option, the executable named "Tessaro-3D-Solar" (".exe" optional, case ignored)
// is the application, any other name the installer.
Demarrage analyserLigneDeCommande(const std::vector<std::string>& arguments);

// The project file of the command line made absolute (against the current folder) and canonical:
// "." and ".." removed, symbolic links of its existing part resolved. Unchanged when that fails.
std::string cheminArgument(const std::string& fichier);

}  // namespace tessaro
