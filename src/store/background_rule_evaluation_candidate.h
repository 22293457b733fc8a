#pragma once

#include "model/background_rule_evaluation_candidate.h"
