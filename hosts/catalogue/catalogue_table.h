// The catalogues as the build carries them: one table per form, made from po/NAME.po by
// msgfmt and scripts/make_catalogue_table.py (see hosts/catalogue/catalogue.h).
#pragma once

struct CatalogueEntry {
    const char* msgid;  // the game's text, UTF-8, its numbers and names as printf directives
    const char* msgstr; // the same text in this form
};

struct CatalogueTable {
    const char* name;              // the form's name: the po file's, "en" for po/en.po
    const CatalogueEntry* entries; // ends with an entry of null pointers
};

// Every form, ending with a table of null pointers.
extern const CatalogueTable CATALOGUE_TABLES[];
