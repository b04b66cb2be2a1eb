/*
 * The core library `pelun_functions` in one include: the database and its
 * records, day keys, cycle computations, preferences, text helpers and the
 * start-up repairs.
 */
#pragma once

#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/repairs.h"
#include "core/sqlite.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
