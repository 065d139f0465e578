// One line of text per document element: its kind, its name and every attribute its record holds.
#pragma once

#include <string>

class CZEKDocElm;

std::string DescribeElement(CZEKDocElm& elm);
