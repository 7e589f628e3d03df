#include "entry/text_conventions.h"
