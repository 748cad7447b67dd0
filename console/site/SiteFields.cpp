/*
 * Copies the base's fields into a new list, then appends the class's own.
 */
#include "console/site/SiteFields.h"

std::vector<SiteField> JoinFields(std::span<const SiteField> base, std::span<const SiteField> own) {
    std::vector<SiteField> fields(base.begin(), base.end());
    fields.insert(fields.end(), own.begin(), own.end());
    return fields;
}
