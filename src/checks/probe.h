#pragma once

#include "checks/report.h"

namespace Tarvelin::Probe {

// Runs every check of this machine in its fixed order and returns the finished report.
// Throws only when an unguarded step (hypervisor facts, adapter list, estimate) fails.
Report RunAll();

} // namespace Tarvelin::Probe
