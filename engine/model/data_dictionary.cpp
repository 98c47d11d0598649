/*
 * Empties variables, field aliases and band sources; DisabledDatasets and Cache untouched.
 */
#include "engine/model/data_dictionary.h"

namespace nq {

void TnqDataDictionary::Clear()
{
    Variables.clear();
    FieldAliases.clear();
    BandDatasources.clear();
}

} // namespace nq
