// Logging of the conversion program: everything goes through the root logger, and every event carries
// the source file, the line and the function's signature (log4cplus takes them from the macro's site).
//
//   MAVO_LOG_ERROR("加载Mavo工程文件失败: " << path);
//
// The argument is a stream expression. Texts read from data files are streamed, never used as a format.
#pragma once

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#define MAVO_LOG_ERROR(expr) LOG4CPLUS_ERROR(::log4cplus::Logger::getRoot(), expr)
#define MAVO_LOG_WARN(expr) LOG4CPLUS_WARN(::log4cplus::Logger::getRoot(), expr)
#define MAVO_LOG_INFO(expr) LOG4CPLUS_INFO(::log4cplus::Logger::getRoot(), expr)
#define MAVO_LOG_DEBUG(expr) LOG4CPLUS_DEBUG(::log4cplus::Logger::getRoot(), expr)
