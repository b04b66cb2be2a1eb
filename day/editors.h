/*
 * All entry editors at once, for the scene registration and the tests: the
 * shared frame and one header per editor scene.
 */
#pragma once

#include "day/bflow.h"
#include "day/cervix.h"
#include "day/changesymptomname.h"
#include "day/editor_frame.h"
#include "day/mood.h"
#include "day/mucus.h"
#include "day/multisex.h"
#include "day/multisex_edit.h"
#include "day/note.h"
#include "day/symptoms.h"
#include "day/temp.h"
#include "day/weight.h"
