// The whole emulated PC at once.
#pragma once

#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/random.h"

// Power on: blank screen, default key definitions, empty queues, clock and random reset.
void pc_reset();
