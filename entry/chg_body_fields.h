#pragma once
// The fields of the print form's client tables, in their order. cds_ChgBody holds the
// data fields the transfer-control server's body provider delivers and the internal page
// fields the print entry fills. The header table and the alternative body view are on the
// form but nobody opens them; their lookup and calculated fields have no lookup dataset
// and no calculation, so they are held as internal fields that stay empty.

#include "platform/client_dataset.h"

namespace entry {

void defineChgBodyFields(platform::ClientDataSet& body);
void defineChgHeaderFields(platform::ClientDataSet& header);
void defineChgBodyXFields(platform::ClientDataSet& body);

} // namespace entry
