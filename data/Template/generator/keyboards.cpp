/*
 * Turns keyboards.xml into one screen document per Keyboard element. ReadRows parses each Row's
 * text into keys and resolves named keys through the SpecialKeys table. BuildKeyboards then
 * divides the screen into equal cells, sized from the widest row and the row count, and writes one
 * key part per key. Key captions from the special-key table and screen names come from the
 * attribute named by language, so one source yields both the CH and EN screens.
 */
#include "keyboards.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

namespace qxtemplate {

namespace {

constexpr int kGap = 4; // space around and between keys, in pixels

// span is the number of grid cells the key covers horizontally.
struct Key {
    int code = 0;
    std::string caption;
    int span = 1;
};

struct Special {
    int code = 0;
    std::string caption;
};

// Tokens are separated by whitespace and have the form NAME or NAME*N. For example "A*3" gives
// caption "A", code 65 and span 3. A name in the special-key table wins over the single-character
// rule. std::stoi throws on a missing or non-numeric span such as "A*".
std::vector<std::vector<Key>> ReadRows(pugi::xml_node keyboard,
                                       const std::map<std::string, Special>& specials) {
    std::vector<std::vector<Key>> rows;
    for (pugi::xml_node row : keyboard.children("Row")) {
        std::vector<Key> keys;
        std::istringstream tokens(row.text().get());
        std::string token;
        while (tokens >> token) {
            Key key;
            const std::size_t star = token.find('*');
            if (star != std::string::npos) {
                key.span = std::stoi(token.substr(star + 1));
                token.erase(star);
            }
            if (auto it = specials.find(token); it != specials.end()) {
                key.code = it->second.code;
                key.caption = it->second.caption;
            } else if (token.size() == 1) {
                key.code = static_cast<unsigned char>(token[0]);
                key.caption = token;
            } else {
                throw std::runtime_error("unknown key " + token);
            }
            // Checked after the "*N" part is stripped, so the message names only the key.
            if (key.span < 1) {
                throw std::runtime_error("bad key span in " + token);
            }
            keys.push_back(key);
        }
        rows.push_back(std::move(keys));
    }
    return rows;
}

void SetSorted(pugi::xml_node node, std::map<std::string, std::string> attrs) {
    // Node attributes in ascending name order, as the screen file writer writes them.
    for (const auto& [name, value] : attrs) {
        node.append_attribute(name.c_str()) = value.c_str();
    }
}

} // namespace

std::vector<KeyboardScreen> BuildKeyboards(const pugi::xml_document& keyboards, const std::string& language,
                                           int screenWidth, int screenHeight) {
    pugi::xml_node root = keyboards.child("Keyboards");
    std::map<std::string, Special> specials;
    // A key without an attribute for the language gets an empty caption; a repeated Name keeps the
    // last entry.
    for (pugi::xml_node key : root.child("SpecialKeys").children("Key")) {
        specials[key.attribute("Name").value()] = {key.attribute("Code").as_int(),
                                                   key.attribute(language.c_str()).value()};
    }
    std::vector<KeyboardScreen> screens;
    for (pugi::xml_node keyboard : root.children("Keyboard")) {
        KeyboardScreen screen;
        screen.number = keyboard.attribute("ScrnNo").as_int();
        screen.file = std::to_string(screen.number) + ".hsc";
        screen.name = keyboard.attribute(language.c_str()).value();
        // A keyboard larger than the project's screens is clamped to them, here and in the height
        // below.
        screen.width = std::min(keyboard.attribute("Width").as_int(), screenWidth);
        screen.height = std::min(keyboard.attribute("Height").as_int(), screenHeight);

        const std::vector<std::vector<Key>> rows = ReadRows(keyboard, specials);
        int columns = 0;
        for (const auto& row : rows) {
            int span = 0;
            for (const Key& key : row) {
                span += key.span;
            }
            columns = std::max(columns, span);
        }
        if (rows.empty() || columns == 0) {
            throw std::runtime_error("keyboard " + std::to_string(screen.number) + " has no keys");
        }
        // For example, width 800 and 10 columns give (800 - 4) / 10 = 79; height 480 and 5 rows
        // give 476 / 5 = 95.
        const int cellW = (screen.width - kGap) / columns;
        const int cellH = (screen.height - kGap) / static_cast<int>(rows.size());
        // A key's width is span * cellW - kGap, so a cell no wider than the gap would leave a
        // one-cell key with no area.
        if (cellW <= kGap || cellH <= kGap) {
            throw std::runtime_error("keyboard " + std::to_string(screen.number) +
                                     " does not fit its screen");
        }

        pugi::xml_document doc;
        pugi::xml_node scr = doc.append_child("ScrInfo");
        int index = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            int column = 0;
            for (const Key& key : rows[r]) {
                const int left = kGap + column * cellW;
                const int top = kGap + static_cast<int>(r) * cellH;
                // This simplifies to (column + span) * cellW. A two-cell key at column 0 with
                // cellW 79 spans 4 to 158, and the next key starts at 162, which leaves a 4-pixel
                // gap.
                const int right = kGap + (column + key.span) * cellW - kGap;
                const int bottom = top + cellH - kGap;
                column += key.span;

                pugi::xml_node part = scr.append_child("PartInfo");
                // Parts are numbered Key1, Key2, ... across all rows in reading order.
                part.append_attribute("PartName") = ("Key" + std::to_string(++index)).c_str();
                part.append_attribute("PartType") = "keystoke";
                part.append_attribute("PartClassifyType") = "Switch";
                SetSorted(part.append_child("Extension"), {{"Buzzer", "1"}});
                std::ostringstream area;
                area << left << ' ' << top << ' ' << right << ' ' << bottom;
                // No CharSize: a project's font numbers are only known once the conversion has rewritten its
                // font library, so the panel's default font draws the captions.
                SetSorted(part.append_child("General"), {{"Area", area.str()},
                                                         {"BgColor", "0xe8e8e8 0"},
                                                         {"BmpIndex", "-1"},
                                                         {"BorderColor", "0x808080 0"},
                                                         {"Desc", key.caption},
                                                         {"FrnColor", "0x0 0"},
                                                         {"KeyCode", std::to_string(key.code)},
                                                         {"KeyText", key.caption}});
            }
        }
        screen.content = SaveXml(doc);
        screens.push_back(std::move(screen));
    }
    return screens;
}

} // namespace qxtemplate
