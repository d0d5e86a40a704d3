#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/TolvaDatabase.h"
#include "support/SqliteShell.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"
