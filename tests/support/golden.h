/*
 * Golden pictures: a rendered screen compared with a reference picture kept
 * beside the tests, within a tolerance, so that font rasterising noise
 * passes but a moved, missing or recoloured object does not. Set
 * PELUN_UPDATE_GOLDEN=1 to write the reference pictures anew after an
 * intended change of the drawing.
 */
#pragma once

#include "platform/render/render.h"

#include <string>

namespace testsupport {

// Compares the picture with the reference file: both the share of clearly
// different pixels and the mean difference must stay small. With
// PELUN_UPDATE_GOLDEN=1 in the environment the reference is written first.
void expect_close_to_golden(const platform::Pixmap& got, const std::string& golden_path);

} // namespace testsupport
