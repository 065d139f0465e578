// How much of a file the program reads, all in one place.
//
// A file that comes from outside (a source project, a table of the data folder, a file of the system or of
// the Windows layer) is read up to a limit far above any real one: the limit bounds what a broken or
// hostile file can make the program hold. A file the program wrote itself (the report, the record sets,
// the new project's files, the history) is read back whole: a large project makes it large, and a limit
// would only refuse the program's own work.
#pragma once

#include <cstddef>
#include <cstdint>

// A file the program wrote itself.
inline constexpr std::size_t kNoReadLimit = SIZE_MAX;

// An XML file of a source project (the project file, the picture index, the recipe, ...) or of the data
// folder (tables, templates, language files).
inline constexpr std::size_t kMaxXmlFileBytes = std::size_t{64} << 20;
// Levels of elements an XML file may nest, its root element counted. Real projects and the data folder's
// files nest fewer than ten; the bound keeps a hostile file from making what follows its levels (an
// indented save, a reader of nested groups) cost more than its size. The drawing library bounds its
// drawings alike.
inline constexpr std::size_t kMaxXmlDepth = 256;
// A screen file of a source project: real ones are far smaller, and the reader holds every part of every
// screen in memory.
inline constexpr std::size_t kMaxScreenFileBytes = std::size_t{64} << 20;
// A font library: 96 bytes a font, real projects have a few dozen.
inline constexpr std::size_t kMaxFontLibBytes = std::size_t{16} << 20;
// A picture of a source project's picture library: an uncompressed picture at the pixel limit
// (imaging/picture.h) fits with room to spare.
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t{256} << 20;
// An INI file (the language choice, the editors' settings); a larger one reads as a file without keys.
inline constexpr std::size_t kMaxIniBytes = std::size_t{1} << 20;
// The log configuration.
inline constexpr std::size_t kMaxLogConfigBytes = std::size_t{1} << 20;
// A file of /proc (a command line, an environment): together they take at most a quarter of the stack
// limit.
inline constexpr std::size_t kMaxProcFileBytes = std::size_t{16} << 20;
// A registry file of a Wine prefix, where the installed editors are found: a used prefix's take a few
// megabytes.
inline constexpr std::size_t kMaxWineRegistryBytes = std::size_t{64} << 20;
