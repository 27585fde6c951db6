#include "model/DisplayListMerge.h"

#include "model/DisplayConfigCodec.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <QUuid>

namespace lumbra {

namespace {

using Element = DisplayConfigCodec::Element;

struct Placed {
    std::optional<QUuid> id;
    QByteArray text;
};

} // namespace

std::optional<QByteArray> DisplayListMerge::merge(const std::optional<QByteArray>& base,
                                                  const QByteArray& mine, const QByteArray& theirs)
{
    const std::optional<std::vector<DisplayConfig>> own = DisplayConfigCodec::decodeList(mine);
    const std::optional<std::vector<Element>> other = DisplayConfigCodec::decodeElements(theirs);
    if (!own || !other)
        return std::nullopt;
    // A base that does not read knows no display: nothing of theirs counts as removed here.
    const std::vector<Element> before =
        base ? DisplayConfigCodec::decodeElements(*base).value_or(std::vector<Element>{})
             : std::vector<Element>{};

    std::map<QUuid, const DisplayConfig*> ownByID;
    for (const DisplayConfig& config : *own)
        ownByID.emplace(config.id, &config);

    // What this instance took out of its list: whole displays by id, and, one for one by their
    // text, the elements it could not read or whose repeated id it renewed when it started.
    std::set<QUuid> removedIDs;
    std::multiset<QByteArray> removedTexts;
    std::map<QUuid, const Element*> firstBefore;
    for (const Element& element : before) {
        if (element.id && !ownByID.contains(*element.id))
            removedIDs.insert(*element.id);
        else if (!element.id || !firstBefore.emplace(*element.id, &element).second)
            removedTexts.insert(element.text);
    }
    const auto changed = [&firstBefore](const DisplayConfig& config) {
        const auto it = firstBefore.find(config.id);
        return it == firstBefore.end() || !it->second->config || *it->second->config != config;
    };

    std::vector<Placed> joined;
    joined.reserve(other->size() + own->size());
    std::set<QUuid> placed;
    for (const Element& element : *other) {
        if (element.id && removedIDs.contains(*element.id))
            continue;
        if (const auto it = removedTexts.find(element.text); it != removedTexts.end()) {
            removedTexts.erase(it);
            continue;
        }
        if (element.id && !placed.contains(*element.id)) {
            const auto it = ownByID.find(*element.id);
            if (it != ownByID.end() && changed(*it->second)) {
                const std::optional<QByteArray> text = DisplayConfigCodec::encodeRecord(*it->second);
                if (!text)
                    return std::nullopt;
                joined.push_back({element.id, *text});
                placed.insert(*element.id);
                continue;
            }
            placed.insert(*element.id);
        }
        joined.push_back({element.id, element.text});
    }

    // Added or edited here and not in theirs: placed before the next display of this list that is
    // there, or last when none follows, so each instance's list keeps its order.
    for (std::size_t i = 0; i < own->size(); ++i) {
        const DisplayConfig& config = (*own)[i];
        if (placed.contains(config.id) || !changed(config))
            continue;
        const std::optional<QByteArray> text = DisplayConfigCodec::encodeRecord(config);
        if (!text)
            return std::nullopt;
        auto at = joined.end();
        for (std::size_t j = i + 1; j < own->size() && at == joined.end(); ++j) {
            if (placed.contains((*own)[j].id))
                at = std::find_if(joined.begin(), joined.end(),
                                  [&](const Placed& p) { return p.id == (*own)[j].id; });
        }
        joined.insert(at, {config.id, *text});
        placed.insert(config.id);
    }

    std::vector<QByteArray> texts;
    texts.reserve(joined.size());
    for (Placed& p : joined)
        texts.push_back(std::move(p.text));
    return DisplayConfigCodec::joinElements(texts);
}

} // namespace lumbra
