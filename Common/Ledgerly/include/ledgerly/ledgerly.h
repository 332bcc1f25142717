#pragma once
// The client data library: clients, hearing aids, test definitions, examinations, curves and
// their data points, with XML export and import and a status returned by every operation.
#include "ledgerly/classes.h"
#include "ledgerly/factory.h"
#include "ledgerly/node.h"
#include "ledgerly/object.h"
#include "ledgerly/status.h"
