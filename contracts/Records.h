// Every wire record, for code that uses records of several groups.
#pragma once

#include "contracts/AccountRecords.h"
#include "contracts/ActivityRecords.h"
#include "contracts/ConnectorRecords.h"
#include "contracts/Enumerations.h"
#include "contracts/EscalationRecords.h"
#include "contracts/JobContextRecords.h"
#include "contracts/JobResultRecords.h"
#include "contracts/JournalRecords.h"
#include "contracts/ProjectRecords.h"
#include "contracts/RecordCoding.h"
#include "contracts/RunnerRecords.h"
#include "contracts/ServiceRecords.h"
#include "contracts/SummaryRecords.h"
