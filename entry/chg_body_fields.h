#pragma once
// The fields of the print form's body table cds_ChgBody, in their order: the data fields
// the transfer-control server's body provider delivers and the internal page fields the
// print entry fills.

#include "platform/client_dataset.h"

namespace entry {

void defineChgBodyFields(platform::ClientDataSet& body);

} // namespace entry
