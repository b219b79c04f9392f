// One running copy of the program per user: a lock on a file of the local data folder marks it,
// instance.txt tells later starts its port, and a later start hands its project file over.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tessaro::instance {

inline constexpr std::uint16_t PORT_DEFAUT = 47831;
// Header that carries the per-user secret with a hand-over.
inline constexpr const char* ENTETE_SECRET = "X-Secret-Instance";

// Takes the single-instance lock (kept for the life of the process). False when another process
// holds it; true when taken, or when the lock file cannot even be opened (the start goes on).
bool prendreInstance();
// How the start waits between two tries: sleeps the delay, and answers true when the start is to
// stop instead (SIGINT or SIGTERM received). The default only sleeps.
using Attente = std::function<bool(std::chrono::milliseconds)>;
bool dormir(std::chrono::milliseconds delai);

// Tries prendreInstance every 400 ms until the limit; true as soon as it succeeds, false at the
// limit or as soon as the wait says to stop.
bool attendreInstance(std::chrono::milliseconds limite, const Attente& attendre = dormir);

// instance.txt: the port as decimal digits.
bool ecrireInstance(std::uint16_t port);
// The port of instance.txt when it lies in 1024–65535, else 47831.
std::uint16_t portInstance();

// The per-user secret of the running copy: made by the first instance (16 random bytes in
// hexadecimal, file mode 0600 beside instance.txt) and read by later starts. Empty when unreadable.
std::string creerSecret();
std::string lireSecret();

// Hands the file over to the running copy: up to 3 POSTs of the form field "f" to /api/signal
// (2 s time-out, 700 ms apart). A file that does not end with ".tsolar" is handed over as empty.
// False after the third failure, or as soon as the wait says to stop.
bool confierAInstance(const std::string& fichier, const Attente& attendre = dormir);

}  // namespace tessaro::instance
