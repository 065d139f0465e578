// The text of the source-information button: the project file, its panel model, its PLC connections and
// when it was made.
#pragma once

#include <filesystem>
#include <string>

struct _SrcPrjInfo;

// The creation time of a file as local time, "%4d-%2d-%2d %2d:%2d:%2d"; empty when it cannot be opened.
std::string FormatCreationTime(const std::filesystem::path& file);

// The message of the button for a project read by ReadSrcPrjInfo: the path, the panel model, one
// numbered line per PLC connection (up to the first empty type) or the no-PLC line, and the time.
std::string FormatSrcPrjInfoText(const _SrcPrjInfo& info, const std::string& creationTime);
