// The command line of mavo2qx-cli.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct CliOptions {
    enum class Command { Convert, Help, Version };
    Command command = Command::Help;
    std::filesystem::path source;
    std::filesystem::path outDir;
    std::filesystem::path dataDir; // empty: the usual search
    std::optional<int> languageId; // --lang: 0 Chinese, 1 English; none: SoftLang.INI decides
    bool json = false;
    bool verbose = false; // log lines on stderr too
};

// Parses the arguments after the program name. nullopt with the reason in `error` for a usage error.
std::optional<CliOptions> ParseCliArgs(const std::vector<std::string>& args, std::string& error);

extern const char* const kCliUsage;

// The one line a usage error prints: the reason, and where the usage is.
std::string CliUsageErrorLine(const std::string& error);
