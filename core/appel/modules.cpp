#include "appel/appel.h"
#include "appel/modules.h"

namespace tessaro {

namespace {
Table construireTable() {
  Table table;
  enregistrerCore(table);
  enregistrerJs(table);
  enregistrerSoleil(table);
  enregistrerCalc(table);
  enregistrerIrradiance(table);
  enregistrerModule(table);
  enregistrerDonnees(table);
  enregistrerCoquille(table);
  enregistrerMeteo(table);
  enregistrerProduction(table);
  enregistrerFinance(table);
  enregistrerElec(table);
  enregistrerDim(table);
  enregistrerHybride(table);
  enregistrerMoteur(table);
  enregistrerScene(table);
  enregistrerPompage(table);
  enregistrerCablage(table);
  enregistrerJour(table);
  enregistrerTerre(table);
  enregistrerStructure(table);
  enregistrerCab3d(table);
  enregistrerSources(table);
  enregistrerVerifs(table);
  enregistrerNote(table);
  enregistrerDocx(table);
  enregistrerEchanges(table);
  enregistrerValidation(table);
  enregistrerReglages(table);
  enregistrerImages(table);
  return table;
}
}  // namespace

const Table& tableDesAppels() {
  static const Table table = construireTable();
  return table;
}

}  // namespace tessaro
