// Every wire record, for code that uses records of several groups.
#pragma once

#include "contracts/Enumerations.h"
#include "contracts/RecordCoding.h"
#include "contracts/ServiceRecords.h"
