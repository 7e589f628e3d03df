#pragma once
// The window layouts are measured in twips (1/1440 inch), as they were first
// drawn; the windows place their controls at 96 dpi.

namespace mivra {

constexpr int Twips(int twips) { return twips / 15; }

}  // namespace mivra
