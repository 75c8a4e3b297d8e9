// A units table as a CSV file: a header line, then one line a unit with the
// members of its JSON form, for a spreadsheet.
#pragma once

#include <string>

#include "client/UnitTable.h"

namespace client {

// "address,kind,value,value_text,rssi_dbm,rssi_min_dbm,rssi_mean_dbm,frames,first_seen,last_seen,quiet"
std::string unitCsvHeader();
// One unit's line, without its line end; fields without a value are empty.
std::string unitCsvLine(const Unit& unit, bool quiet);

}  // namespace client
