// The journal of the program, silent: fuzz targets read bytes and write no journal.
#include "instance/journal.h"

namespace tessaro::journal {

void journal(std::string_view) {}

}  // namespace tessaro::journal
