/*
 * The core library `pelun_functions` in one include: the database and its
 * records, day keys, cycle computations, preferences, text helpers and the
 * start-up repairs; the reminder planner, the file operations, the server
 * backup transport, the passcode rule, the status reports and the survey and
 * newsletter requests.
 */
#pragma once

#include "core/backup_transport.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/newsletter.h"
#include "core/passcode.h"
#include "core/planner.h"
#include "core/prefs.h"
#include "core/repairs.h"
#include "core/sqlite.h"
#include "core/state.h"
#include "core/status.h"
#include "core/survey.h"
#include "core/text.h"
#include "core/value.h"
