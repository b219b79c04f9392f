#pragma once
// One registration function per module: each adds the module's entries to the call table.
// tableDesAppels() (modules.cpp) calls every one of them.

#include "appel/table.h"

namespace tessaro {

void enregistrerCore(Table& table);    // appel/appels.cpp   TSCore.*
void enregistrerJs(Table& table);      // commun/appels.cpp  TSJs.*
void enregistrerSoleil(Table& table);  // soleil/appels.cpp  TSSoleil.*
void enregistrerCalc(Table& table);        // calc/appels.cpp        TSCalc.*
void enregistrerIrradiance(Table& table);  // irradiance/appels.cpp  TSProd.* (irradiance models)
void enregistrerModule(Table& table);      // module/appels.cpp      TSModule.*
void enregistrerDonnees(Table& table);  // data/appels.cpp  TSData, TSParam, TSMonCatalogue, TSPrixIndicatifs, TSDispo
void enregistrerCoquille(Table& table);  // coquille/appels.cpp  TSApp.*
void enregistrerMeteo(Table& table);  // meteo/appels.cpp  TSMeteo.*, TSMeteo8760.*
void enregistrerProduction(Table& table);  // production/appels.cpp  TSProd.simuler…, TSHoraire.*
void enregistrerFinance(Table& table);  // finance/appels.cpp  TSFinance.*
void enregistrerElec(Table& table);  // elec/appels.cpp  TSElec.*
void enregistrerDim(Table& table);  // dim/appels.cpp  TSDim.*, TSDimB.*
void enregistrerHybride(Table& table);  // hybride/appels.cpp  TSHybride.*
void enregistrerMoteur(Table& table);  // moteur/appels.cpp  TSMoteur.*
void enregistrerScene(Table& table);  // scene/appels.cpp  TSScene.*
void enregistrerPompage(Table& table);  // pompage/appels.cpp  TSPompage.*
void enregistrerCablage(Table& table);  // cablage/appels.cpp  TSDim cables, protections, bill of materials
void enregistrerJour(Table& table);  // jour/appels.cpp  TSDim typical day, appliance test, quick sizings
void enregistrerTerre(Table& table);  // terre/appels.cpp  TSTerre.*
void enregistrerStructure(Table& table);  // structure/appels.cpp  TSStructure.*
void enregistrerCab3d(Table& table);  // cab3d/appels.cpp  TSCab3D.*
void enregistrerSources(Table& table);  // sources/appels.cpp  TSArchi.*, TSCascade.*, TSSources.*
void enregistrerVerifs(Table& table);  // verifs/appels.cpp  TSU12.* (checks, corrections, boards)
void enregistrerNote(Table& table);  // note/appels.cpp  TSNote.*
void enregistrerDocx(Table& table);  // docx/appels.cpp  TSDocxNatif.*
void enregistrerEchanges(Table& table);  // echanges/appels.cpp  TSEchanges.*
void enregistrerValidation(Table& table);  // validation/appels.cpp  TSValidation.*
void enregistrerReglages(Table& table);  // reglages/appels.cpp  TSU12.*, TSSitesMeteo.*, TSAssistant.*
void enregistrerImages(Table& table);  // images/appels.cpp  TSImg.*

}  // namespace tessaro
