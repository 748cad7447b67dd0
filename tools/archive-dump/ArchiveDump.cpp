#include "tools/archive-dump/ArchiveDump.h"

#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CBaseAlarmAuxSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CDialUp.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CGrantMap.h"
#include "console/site/CInitSetup.h"
#include "console/site/CKeypad.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CSiteList.h"
#include "console/site/CSwitcher.h"
#include "console/site/CTimeofDaySchedule.h"
#include "console/site/CUnivMux.h"
#include "console/site/CUserSetup.h"
#include "platform/archive/ArchiveLoad.h"
#include "platform/archive/MapStringToOb.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/archive/ObArray.h"
#include "platform/archive/ObList.h"
#include "platform/archive/StringArray.h"
#include "platform/archive/WordArray.h"
#include "platform/base/Format.h"

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace {

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += mor::Format("\\x%02X", byte);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

class Printer {
public:
    std::string m_out;

    void Line(int depth, const std::string& text) {
        m_out.append(static_cast<size_t>(depth) * 2, ' ');
        m_out += text;
        m_out += '\n';
    }

    // `label` leads the object's first line: a key, an index or a field name.
    void Object(int depth, const std::string& label, const CObject* object) {
        if (object == nullptr) {
            Line(depth, label + "none");
            return;
        }
        const CRuntimeClass* cls = object->GetRuntimeClass();
        auto [it, first] = m_labels.emplace(object, static_cast<int>(m_labels.size()) + 1);
        if (!first) {
            Line(depth, label + mor::Format("-> #%d %s", it->second, cls->m_lpszClassName));
            return;
        }
        const auto* site = dynamic_cast<const CSite*>(object);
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
            Line(depth + 1, "[" + Quote(key) + "] " + Quote(value));
        }
    }

    void Collection(int depth, const std::string& name, const CObject& collection) {
        if (const auto* map = dynamic_cast<const CMapWordToOb*>(&collection)) {
            Line(depth, name + mor::Format(": word-to-object map, %d entries", map->GetCount()));
            for (const auto& [key, value] : *map) {
                Object(depth + 1, mor::Format("[%u] ", unsigned(key)), value);
            }
        } else if (const auto* smap = dynamic_cast<const CMapStringToOb*>(&collection)) {
            Line(depth, name + mor::Format(": string-to-object map, %d entries", smap->GetCount()));
            for (const auto& [key, value] : *smap) {
                Object(depth + 1, "[" + Quote(key) + "] ", value);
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
                Line(depth + 1, mor::Format("(%d) ", i) + Quote(texts->GetAt(i)));
            }
        } else if (const auto* words = dynamic_cast<const CWordArray*>(&collection)) {
            Line(depth, name + ": word array " +
                            Words(std::vector<uint16_t>(words->begin(), words->end())));
        }
    }

private:
    static std::string Words(std::span<const uint16_t> words) {
        std::string out = "[";
        for (size_t i = 0; i < words.size(); ++i) {
            out += mor::Format(i == 0 ? "%u" : ", %u", unsigned(words[i]));
        }
        return out + "]";
    }

    void SiteFields(int depth, const CSite& site) {
        Line(depth, mor::Format("m_Location (%d, %d)", site.m_Location.x, site.m_Location.y));
        Line(depth, "m_String1 " + Quote(site.m_String1));
        Line(depth, "m_String2 " + Quote(site.m_String2));
        if (dynamic_cast<const CUserSetup*>(&site) != nullptr) {
            // A stored password is never shown, hashed or not.
            Line(depth, "m_String3 (the password, not shown)");
        } else {
            Line(depth, "m_String3 " + Quote(site.m_String3));
        }
        Line(depth, "m_String4 " + Quote(site.m_String4));
        Line(depth, mor::Format("m_Word1 %u  m_Word2 %u  m_Word3 %u  m_Word4 %u", site.m_Word1,
                                site.m_Word2, site.m_Word3, site.m_Word4));
        Line(depth, mor::Format("m_Byte %u", site.m_Byte));
    }

    void Fields(int depth, const CObject* object) {
        const auto* site = dynamic_cast<const CSite*>(object);
        if (site == nullptr) {
            Collection(depth, "entries", *object); // a framework collection stored as an object
            return;
        }
        SiteFields(depth, *site);
        if (const auto* x = dynamic_cast<const CBaseAlarmAuxSite*>(site)) {
            Line(depth, mor::Format("m_nOption %d", int(x->m_nOption)));
        }
        if (const auto* x = dynamic_cast<const CBaseCameraSite*>(site)) {
            Line(depth, mor::Format("m_nRecorder %d  m_nRecorderInput %d", int(x->m_nRecorder),
                                    int(x->m_nRecorderInput)));
        }
        if (const auto* x = dynamic_cast<const CAuxiliaryBttn*>(site)) {
            Line(depth, "m_Words " + Words(x->m_Words));
        } else if (const auto* x = dynamic_cast<const CTimeofDaySchedule*>(site)) {
            Line(depth, "m_Words " + Words(x->m_Words));
        } else if (const auto* x = dynamic_cast<const CInitSetup*>(site)) {
            Line(depth, "m_Words " + Words(x->m_Words));
            Line(depth, mor::Format("m_wExtra %u", x->m_wExtra));
        } else if (const auto* x = dynamic_cast<const CKeypad*>(site)) {
            Line(depth, "m_Words " + Words(x->m_Words));
            Collection(depth, "m_Map1", x->m_Map1);
            Collection(depth, "m_Map2", x->m_Map2);
        } else if (const auto* x = dynamic_cast<const CDialUp*>(site)) {
            Collection(depth, "m_Strings", x->m_Strings);
            Collection(depth, "m_Objects", x->m_Objects);
        } else if (const auto* x = dynamic_cast<const CAuxSite*>(site)) {
            Line(depth, "m_Words " + Words(x->m_Words));
            Collection(depth, "m_Buttons", x->m_Buttons);
        } else if (const auto* x = dynamic_cast<const CAlarmSite*>(site)) {
            Line(depth, "m_Words " + Words(x->m_Words));
        } else if (const auto* x = dynamic_cast<const CPlan*>(site)) {
            Collection(depth, "m_SiteList", x->m_SiteList);
        } else if (const auto* x = dynamic_cast<const CUserSetup*>(site)) {
            Collection(depth, "m_Rights", x->m_Rights);
            Collection(depth, "m_Cameras", x->m_Cameras);
            Collection(depth, "m_Monitors", x->m_Monitors);
            Collection(depth, "m_Maps", x->m_Maps);
        } else if (const auto* x = dynamic_cast<const CSwitcher*>(site)) {
            Line(depth, "m_Words " + Words(x->m_Words));
            Collection(depth, "m_Map1", x->m_Map1);
            Collection(depth, "m_Map2", x->m_Map2);
            Collection(depth, "m_Map3", x->m_Map3);
            Collection(depth, "m_Map4", x->m_Map4);
            Collection(depth, "m_Map5", x->m_Map5);
        } else if (const auto* x = dynamic_cast<const CFixedCmraSite*>(site)) {
            Line(depth, "m_Words " + Words(x->m_Words));
        } else if (const auto* x = dynamic_cast<const CPTZCmraSite*>(site)) {
            Line(depth, "m_Words " + Words(x->m_Words));
            Collection(depth, "m_WordArray", x->m_WordArray);
            Collection(depth, "m_Buttons", x->m_Buttons);
        } else if (const auto* x = dynamic_cast<const CUnivMux*>(site)) {
            Collection(depth, "m_MenuItems", x->m_MenuItems);
        }
    }

    std::unordered_map<const CObject*, int> m_labels;
};

} // namespace

mor::Result<std::string> DumpDataFile(std::span<const std::byte> bytes, DataFileKind kind) {
    const auto layout = DataFileCollections(kind);
    if (layout.empty()) {
        return mor::MakeError("not a data file kind (1st, 2nd or 3rd)");
    }
    std::vector<std::unique_ptr<CObject>> collections;
    std::vector<CObject*> loaded;
    size_t end = 0;
    auto read = LoadArchive(bytes, [&](CArchive& ar) {
        for (const DataFileCollection& entry : layout) {
            collections.push_back(MakeCollection(entry.m_kind));
            collections.back()->Serialize(ar);
        }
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
    if (end < bytes.size()) {
        // Saving does not shorten a file: an older, longer content may follow.
        printer.Line(
            0, mor::Format("(%zu bytes after the last collection, not read)", bytes.size() - end));
    }

    // Every object the load created is deleted here once, whoever held it.
    collections.clear();
    for (CObject* object : loaded) {
        object->ForgetOwnedObjects();
    }
    for (CObject* object : loaded) {
        delete object;
    }
    return std::move(printer.m_out);
}
