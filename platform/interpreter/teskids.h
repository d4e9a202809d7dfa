#pragma once
// Ids of instances, modules and evaluations: a kind and a number that is new for
// every id made while the program runs.

#include <QString>

namespace tesk {

QString NewId(const QString& kind);

} // namespace tesk
