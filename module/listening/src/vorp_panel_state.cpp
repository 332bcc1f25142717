#include "listening/vorp_panel_state.h"
