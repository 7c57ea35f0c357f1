// What the tests need to see inside the Surface module.
#pragma once

// Number of entries in the registries of live Surfaces and palettes.
int surface_registry_count();
int palette_registry_count();
