#pragma once
// The datasheet shared by the module model's tests and benchmarks: a 144 half-cell 550 W mono PERC module.

#include "module/module.h"

namespace tessaro::module {

inline FicheModule fiche550() {
  FicheModule f;
  f.nom = "essai-550";
  f.voc = 49.6;
  f.isc = 13.93;
  f.vmp = 41.8;
  f.imp = 13.16;
  f.gv = -0.27;
  f.gi = 0.048;
  f.cel = 144;
  return f;
}

}  // namespace tessaro::module
