// The words the POS sample data is made of: Greek names, streets, dishes and the like, with
// the spellings real POS data holds (accents or none, upper and lower case, apostrophes).
#pragma once

#include <QStringList>

namespace velka::tools::samples {

const QStringList& surnames();  // with accents and final sigma
const QStringList& firstNames();
const QStringList& streets();
const QStringList& streetNumbers();
const QStringList& floors();
const QStringList& bells();       // doorbell names, shop names with apostrophes
const QStringList& taxOffices();  // one office in several spellings, blanks around some
const QStringList& regionNames();
const QStringList& customerComments();
const QStringList& orderComments();
const QStringList& productNames();
const QStringList& categoryNames();  // names that differ only by case or accents come first
const QStringList& ingredientNames();
const QStringList& prefixNames();
const QStringList& includedDetails();  // the text put before an included ingredient
const QStringList& words();            // filler for columns the imports do not read

}  // namespace velka::tools::samples
