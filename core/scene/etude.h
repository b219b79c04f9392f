#pragma once
// The yearly shading study of the layout and the hourly shading table of the engine, computed together
// and kept under one key that covers everything they read.

#include <string>

#include "calc/champ.h"
#include "calc/etude.h"
#include "commun/json.h"

namespace tessaro::scene {

// Ground reflectance and soiling of the project's site model (library SITES; 0.2 and 2 % when missing).
struct ModeleSite {
  double albedo = 0.2;    // [-]
  double salissure = 2;   // [%]
};
ModeleSite modeleSite(const Json& P, const Json& tsdata);

// The array the study and the table work on: the layout's panels, the obstacles (with the building when
// the panels stand on the ground), the site model's albedo and soiling, the mounting.
calc::Champ champEtude(const Json& P, const Json& calepinage, const Json& tsdata);

// The study key: a 64-bit FNV-1a digest of the JSON text of every input the study and the table read —
// the weather (latitude, longitude, monthly global, mean, maximum and minimum temperatures), each panel
// (id, corners to the millimetre, normal, tilt, azimuth, mounting height), the panel record (id, power,
// temperature coefficient, NOCT, bifaciality, length and width), the shading volumes, albedo, soiling,
// mounting and the system losses.
std::string cleEtude(const Json& P, const calc::Champ& champ, const Json& pan, const calc::OptionsEtude& pertes);

// Whether the project carries a monthly weather (12 monthly global values).
bool meteoPresente(const Json& P);

struct EtudeCalculee {
  std::string cle;
  Json etude;        // the study (TSCalc.etude's result)
  Json tableOmbre;   // {lin, elec}, null without panels or obstacles
};
EtudeCalculee calculerEtude(const Json& P, const Json& calepinage, const Json& tsdata,
                            const calc::OptionsEtude& pertes);

// What the page keeps between recalculations: the study {cle, res} and the engine's table {cle, t}.
struct CacheEtude {
  Json etude;       // {cle, res} or null
  Json ombre8760;   // {cle, t} or null
};

struct OptionsEtude {
  bool avecEtude = false;       // compute the study when the cache does not hold it under the key
  CacheEtude cache;
  calc::OptionsEtude pertes;    // mismatch and DC cabling losses
};

struct EtapeEtude {
  std::string cle;   // the current key, empty without a layout
  CacheEtude cache;  // the cache to keep
  Json ombre;        // the table for the engine (opts.ombre) when cached under the current key, else null
};

// The recalculation's shading stage: with a layout in R.calepinage, the study cached under the current
// key is reused; otherwise, when asked and the weather exists, the study and the table are computed
// and cached under the key. R.etude receives the study in force.
EtapeEtude etapeEtude(const Json& P, Json& R, OptionsEtude options);

}  // namespace tessaro::scene
