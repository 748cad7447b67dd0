/*
 * Loads the collections of a data file in the order its layout gives and turns them into indented
 * text. DumpDataFile reads everything first, then passes each collection to a single Printer,
 * whose Collection, Object and Fields call each other for as deep as the objects nest. The printer
 * gathers its lines in one string and numbers the objects across all collections, so a reference
 * may point back into an earlier collection. The loaded objects have to live until printing is
 * done and are deleted after it.
 */
#include "tools/archive-dump/ArchiveDump.h"

#include "console/site/CGrantMap.h"
#include "console/site/CSite.h"
#include "console/site/SiteFields.h"
#include "platform/archive/ArchiveLoad.h"
#include "platform/archive/MapStringToOb.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/archive/ObArray.h"
#include "platform/archive/ObList.h"
#include "platform/archive/StringArray.h"
#include "platform/archive/WordArray.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace {

class Printer {
public:
    std::string m_out;

    void Line(int depth, const std::string& text) {
        // Two spaces for each level of depth.
        m_out.append(static_cast<size_t>(depth) * 2, ' ');
        m_out += text;
        m_out += '\n';
    }

    // `label` leads the object's first line: a key, an index or a field name.
    void Object(int depth, const std::string& label, const CObject* object) {
        // An empty slot still gets a line, so the keys and indexes around it stay complete.
        if (object == nullptr) {
            Line(depth, label + "none");
            return;
        }
        const CRuntimeClass* cls = object->GetRuntimeClass();
        // The number is worked out before the insertion, so the first object gets 0 + 1 = 1. For
        // an object met before, emplace changes nothing and hands back its old number. Entering it
        // before its fields are printed is what ends the recursion when objects refer to each
        // other in a circle.
        auto [it, first] = m_labels.emplace(object, static_cast<int>(m_labels.size()) + 1);
        if (!first) {
            Line(depth, label + mor::Format("-> #%d %s", it->second, cls->m_lpszClassName));
            return;
        }
        const auto* site = dynamic_cast<const CSite*>(object);
        // A site of a versionable class carries its own schema number, which is the one to show.
        // Anything else falls back on the number kept by its class.
        const unsigned schema = site != nullptr && cls->IsVersionable()
                                    ? static_cast<unsigned>(site->m_nSchema)
                                    : cls->StoredSchema();
        Line(depth,
             label + mor::Format("#%d %s schema %u", it->second, cls->m_lpszClassName, schema));
        Fields(depth + 1, object);
    }

    // Both kinds of string-to-string map print alike: they are stored alike.
    template <class Map>
    void StringPairs(int depth, const std::string& name, const Map& map) {
        Line(depth, name + mor::Format(": string-to-string map, %d entries", map.GetCount()));
        for (const auto& [key, value] : map) {
            Line(depth + 1, "[" + mor::QuoteCp1252Text(key) + "] " + mor::QuoteCp1252Text(value));
        }
    }

    // Finds the kind of the collection by trying one cast after another. A collection that matches
    // no branch prints nothing, so a new kind needs a branch of its own here. Elements that are
    // objects go back through Object, one level deeper, and so share its numbering.
    void Collection(int depth, const std::string& name, const CObject& collection) {
        if (const auto* map = dynamic_cast<const CMapWordToOb*>(&collection)) {
            Line(depth, name + mor::Format(": word-to-object map, %d entries", map->GetCount()));
            for (const auto& [key, value] : *map) {
                Object(depth + 1, mor::Format("[%u] ", unsigned(key)), value);
            }
        } else if (const auto* smap = dynamic_cast<const CMapStringToOb*>(&collection)) {
            Line(depth, name + mor::Format(": string-to-object map, %d entries", smap->GetCount()));
            for (const auto& [key, value] : *smap) {
                Object(depth + 1, "[" + mor::QuoteCp1252Text(key) + "] ", value);
            }
        } else if (const auto* strings = dynamic_cast<const CMapStringToString*>(&collection)) {
            StringPairs(depth, name, *strings);
        } else if (const auto* grants = dynamic_cast<const CGrantMap*>(&collection)) {
            StringPairs(depth, name, *grants);
        } else if (const auto* list = dynamic_cast<const CObList*>(&collection)) {
            Line(depth, name + mor::Format(": object list, %d elements", list->GetCount()));
            int index = 0;
            for (const CObject* element : *list) {
                Object(depth + 1, mor::Format("(%d) ", index++), element);
            }
        } else if (const auto* array = dynamic_cast<const CObArray*>(&collection)) {
            Line(depth, name + mor::Format(": object array, %d elements", array->GetSize()));
            for (int i = 0; i < array->GetSize(); ++i) {
                Object(depth + 1, mor::Format("(%d) ", i), array->GetAt(i));
            }
        } else if (const auto* texts = dynamic_cast<const CStringArray*>(&collection)) {
            Line(depth, name + mor::Format(": string array, %d strings", texts->GetSize()));
            for (int i = 0; i < texts->GetSize(); ++i) {
                Line(depth + 1, mor::Format("(%d) ", i) + mor::QuoteCp1252Text(texts->GetAt(i)));
            }
        } else if (const auto* words = dynamic_cast<const CWordArray*>(&collection)) {
            // The words are copied into a temporary vector because Words takes a span. The vector
            // lives until the whole statement ends, so the span stays valid during the call.
            Line(depth, name + ": word array " +
                            Words(std::vector<uint16_t>(words->begin(), words->end())));
        }
    }

private:
    // The words 1, 2 and 3 give "[1, 2, 3]", no words give "[]".
    static std::string Words(std::span<const uint16_t> words) {
        std::string out = "[";
        for (size_t i = 0; i < words.size(); ++i) {
            out += mor::Format(i == 0 ? "%u" : ", %u", unsigned(words[i]));
        }
        return out + "]";
    }

    // A field's value as it follows the field's name; collections print on lines of their own.
    static std::string Value(const FieldValue& value) {
        // The position of the type in the variant is taken as the kind, so the enumerators of
        // FieldKind must keep the same order as the variant's types. If one is moved without the
        // other, std::get throws for the wrong type.
        switch (static_cast<FieldKind>(value.index())) {
        case FieldKind::Point: {
            const CPoint point = std::get<CPoint>(value);
            return mor::Format("(%d, %d)", point.x, point.y);
        }
        case FieldKind::Text:
            return mor::QuoteCp1252Text(std::get<std::string_view>(value));
        case FieldKind::Byte:
            return mor::Format("%u", unsigned(std::get<uint8_t>(value)));
        case FieldKind::Word:
            return mor::Format("%u", unsigned(std::get<uint16_t>(value)));
        case FieldKind::Int:
            return mor::Format("%d", int(std::get<int32_t>(value)));
        case FieldKind::Words:
            return Words(std::get<std::span<const uint16_t>>(value));
        case FieldKind::Collection:
        case FieldKind::None:
            break;
        }
        // Reached for a collection or an empty value, which have no text that fits on the field's
        // line.
        return {};
    }

    static bool IsNumber(FieldKind kind) {
        return kind == FieldKind::Byte || kind == FieldKind::Word || kind == FieldKind::Int;
    }

    // The fields as the class describes them, one a line; numbers of one kind that follow each
    // other share a line, as the site part's four words do.
    void Fields(int depth, const CObject* object) {
        // An object that is not a site has no described fields and is printed as a collection, one
        // level below its own first line.
        const auto* site = dynamic_cast<const CSite*>(object);
        if (site == nullptr) {
            Collection(depth, "entries", *object); // a framework collection stored as an object
            return;
        }
        const std::span<const SiteField> fields = site->DescribeFields();
        for (size_t i = 0; i < fields.size(); ++i) {
            const SiteField& field = fields[i];
            if (field.kind == FieldKind::Collection) {
                // The field's value is a pointer to the collection, and it is used without a
                // check: a described collection field must not be null.
                Collection(depth, std::string(field.name),
                           *std::get<const CObject*>(field.get(*site)));
                continue;
            }
            if (field.secret) {
                Line(depth, std::string(field.name) + " (the password, not shown)");
                continue;
            }
            std::string text = std::string(field.name) + " " + Value(field.get(*site));
            // Takes in the fields that follow as long as their kind is that of the first: four
            // words a, b, c and d become one line "a 1  b 2  c 3  d 4", while a byte followed by a
            // word makes two lines. The index moves along, so the outer loop goes on after the
            // last field taken.
            while (IsNumber(field.kind) && i + 1 < fields.size() &&
                   fields[i + 1].kind == field.kind) {
                ++i;
                text += "  " + std::string(fields[i].name) + " " + Value(fields[i].get(*site));
            }
            Line(depth, text);
        }
    }

    // The number given to each object at its first appearance, by address. It is kept for the
    // whole dump, so the numbers are unique across collections.
    std::unordered_map<const CObject*, int> m_labels;
};

} // namespace

mor::Result<std::string> DumpDataFile(std::span<const std::byte> bytes, DataFileKind kind) {
    const auto layout = DataFileCollections(kind);
    // A kind without a layout is turned away before any byte is read.
    if (layout.empty()) {
        return mor::MakeError("not a data file kind (1st, 2nd or 3rd)");
    }
    std::vector<std::unique_ptr<CObject>> collections;
    // Plain pointers to the objects the archive created. The collections point to the same
    // objects, so this list is what lets each be deleted exactly once.
    std::vector<CObject*> loaded;
    size_t end = 0;
    auto read = LoadArchive(bytes, [&](CArchive& ar) {
        for (const DataFileCollection& entry : layout) {
            // The file does not name its top collections here, so the layout decides which class
            // reads next. Each is put in the vector before it reads, so it has an owner even if
            // reading fails.
            collections.push_back(MakeCollection(entry.m_kind));
            collections.back()->Serialize(ar);
        }
        // Both are taken after the last collection, so they are complete only if every Serialize
        // came back.
        end = ar.Offset();
        loaded = ar.LoadedObjects();
    });
    if (!read) {
        return read.error();
    }

    Printer printer;
    for (size_t i = 0; i < layout.size(); ++i) {
        printer.Collection(0, std::string(layout[i].m_member), *collections[i]);
    }
    // With 1000 bytes and a last collection that ends at 900, the line reports 100 bytes. A file
    // read to its very end gets no such line.
    if (end < bytes.size()) {
        // Saving does not shorten a file: an older, longer content may follow.
        printer.Line(
            0, mor::Format("(%zu bytes after the last collection, not read)", bytes.size() - end));
    }

    // Every object the load created is deleted here once, whoever held it.
    collections.clear();
    // A loop of its own, so that no object is asked to forget after another one has been deleted.
    for (CObject* object : loaded) {
        object->ForgetOwnedObjects();
    }
    // The printer's number table still holds these addresses, so after this only its text may be
    // used.
    for (CObject* object : loaded) {
        delete object;
    }
    // Converted once, at the end. What goes into the printer must therefore be 1252 text; a piece
    // already in UTF-8 would be converted twice.
    return mor::Cp1252ToUtf8(printer.m_out);
}
