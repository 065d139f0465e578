// The two editor lists of the main dialog: the Mavo editors (for the kind of the chosen source project)
// and the QX editors, taken from the finder and narrowed to the display names that SoftWareName.xml gives
// for the brand edition.
#pragma once

#include "app/core/baseapp.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The Mavo editor kind of a source project file: 1 when its path ends in ".hmp", 2 when it ends in ".ump"
// (exactly these lower-case suffixes), 0 (no Mavo editor list) otherwise.
int MavoEditorKindOf(std::string_view srcPrjFile);

// The entries of an editor list of `kind`, in the finder's order. nullopt when the kind has no display
// names: the list is then left as it is. For the brand editions 1 and 2 the finder's own list is narrowed
// first to the programs whose display name contains every name of the kind; the narrowing lasts, so
// later fillings offer no more than this one. Edition 0 offers every program found. A kind other than 1 to
// 3 (a source project of no Mavo type) gives an empty list.
std::optional<std::vector<_InstalledApp>> FillEditorList(CBaseApp& finder, int kind, int brandEdition,
                                                         const std::set<std::string>& displayNames);

// Takes out of `editors` those whose program is not there to be started (an installation whose folder
// still holds its marker but lost its editor program) and returns them, in their order: such an editor is
// not offered, only named. A program is there when it is a regular file, or a link to one.
std::vector<_InstalledApp> TakeMissingPrograms(std::vector<_InstalledApp>& editors);
