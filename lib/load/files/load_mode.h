#pragma once
// The mode flags of the file loads and of the item lookups of the caches.

enum gex_LOAD_MODE {
    gex_load_normal = 0,
    gex_load_nocache = 1,       // no lookup, no cache entry, no alias: a private load
    gex_load_noload = 2,        // never read a file, only find a cached one
    gex_load_noreference = 4,   // do not count the load
};

enum gex_LOOKUP_MODE {
    gex_lookup_normal = 0,
    gex_lookup_nocreate = 1,      // never make an item
    gex_lookup_define = 2,        // the caller defines the item
    gex_lookup_noreference = 4,   // do not count the lookup
};
