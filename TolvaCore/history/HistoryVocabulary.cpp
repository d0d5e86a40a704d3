/*
 * Turns hand-written phrase lists and localised region names into the normalised, longest-first
 * lists that history questions are matched against. The first call to `shared()` runs `build()`,
 * which sends each phrase list through `prepare`, takes the country names from `makeCountryNames`
 * and puts the stop words straight into a hash set. The raw lists are namespace-scope vectors
 * filled during static initialisation, so `shared()` must not be called from another source file's
 * static initialiser, where they could still be empty. Question text has to go through the same
 * `CommandInterpreter::normalize` to match what is stored here.
 */
#include "history/HistoryVocabulary.h"

#include <algorithm>
#include <map>

#include "foundation/Unicode.h"
#include "locale/LocaleNames.h"
#include "orders/OrderText.h"

namespace tolva {

namespace {

using Phrases = std::vector<std::string>;

// The raw lists need no particular order and may repeat themselves: `prepare` drops duplicates and
// sorts by length. Entries of equal length keep the order written here.
const Phrases today{"today",   "aujourd'hui", "heute", "hoy",  "hoje",  "oggi", "сегодня", "сьогодні",
                    "dzisiaj", "dziś",        "bugün", "idag", "i dag", "今天", "اليوم"};
const Phrases yesterday{"yesterday", "hier",    "gestern", "ayer", "ontem", "ieri", "вчера",
                        "вчора",     "wczoraj", "dün",     "igår", "i går", "昨天", "أمس"};
// Phrases may contain one another. "in the last hour" (16 characters) ends up ahead of "last hour"
// (9), so the longer one is taken whole instead of leaving "in the" behind in the question.
const Phrases lastHour{"last hour",         "past hour",      "in the last hour", "dernière heure",
                       "la dernière heure", "letzte stunde",  "última hora",      "ultima ora",
                       "последний час",     "останню годину", "ostatnia godzina", "son saat",
                       "senaste timmen",    "siste time",     "过去一小时",       "آخر ساعة"};
const Phrases thisWeek{"this week",      "cette semaine", "diese woche",    "esta semana", "questa settimana",
                       "на этой неделе", "цього тижня",   "w tym tygodniu", "bu hafta",    "denna vecka",
                       "denne uken",     "本周",          "这周",           "هذا الأسبوع"};
const Phrases lastWeek{"last week",           "la semaine dernière",
                       "letzte woche",        "la semana pasada",
                       "a semana passada",    "semana passada",
                       "la settimana scorsa", "на прошлой неделе",
                       "минулого тижня",      "w zeszłym tygodniu",
                       "geçen hafta",         "förra veckan",
                       "forrige uke",         "上周",
                       "الأسبوع الماضي"};
// Inflected forms are listed one by one because spaced phrases are matched as whole words:
// "upload" does not cover "uploaded" or "uploading".
const Phrases sentWords{
    "sent",     "send",     "sending",  "upload",   "uploaded",  "uploading",   "envoyé",    "envoyées",   "envoyés",
    "envoie",   "envoyer",  "gesendet", "senden",   "sendet",    "hochgeladen", "enviado",   "enviaron",   "enviou",
    "enviaram", "inviato",  "inviati",  "отправил", "отправили", "отправляли",  "надіслали", "відправили", "wysłały",
    "wysłał",   "gönderdi", "gönderen", "skickade", "sendte",    "发送",        "上传",      "أرسل",       "أرسلت"};
const Phrases receivedWords{
    "received",        "download", "downloaded", "downloading", "reçu",    "reçues",   "téléchargé",  "empfangen",
    "heruntergeladen", "recibido", "descargado", "recebido",    "baixado", "ricevuto", "scaricato",   "получили",
    "скачали",         "отримали", "pobrały",    "aldı",        "indirdi", "tog emot", "laddade ner", "mottok",
    "lastet ned",      "接收",     "下载",       "استلم",       "تنزيل"};
const Phrases blockedWords{"blocked",      "bloqué",      "bloqués",     "bloquées",   "blockiert",  "blockierte",
                           "bloqueado",    "bloqueados",  "bloqueadas",  "bloccato",   "bloccati",   "заблокированные",
                           "заблокирован", "заблоковані", "zablokowane", "engellenen", "blockerade", "blokkert",
                           "拦截",         "被阻止",      "محظورة",      "المحظورة"};
const Phrases adsWords{"ad network",
                       "ad networks",
                       "ads",
                       "advertising",
                       "advertisers",
                       "ad servers",
                       "ad server",
                       "publicité",
                       "publicités",
                       "régies publicitaires",
                       "pubs",
                       "werbung",
                       "werbenetzwerke",
                       "anuncios",
                       "publicidad",
                       "publicidade",
                       "anúncios",
                       "pubblicità",
                       "annunci",
                       "реклама",
                       "рекламу",
                       "реклами",
                       "reklama",
                       "reklamy",
                       "reklam",
                       "reklamlar",
                       "annonser",
                       "广告",
                       "إعلانات",
                       "الإعلانات"};
const Phrases telemetryWords{"telemetry",  "télémétrie", "telemetrie", "telemetría", "telemetria",   "телеметрия",
                             "телеметрію", "телеметрія", "telemetri",  "遥测",       "القياس عن بعد"};
const Phrases trackingWords{"trackers", "tracker",      "tracking",     "analytics",    "traceurs",
                            "pistage",  "rastreadores", "rastreamento", "tracciamento", "трекеры",
                            "трекери",  "śledzenie",    "izleyiciler",  "spårare",      "sporing",
                            "跟踪",     "追踪",         "التتبع",       "متتبعات"};
const Phrases crashWords{"crash reports",   "crash report",       "rapports de plantage",
                         "absturzberichte", "informes de fallos", "relatórios de falhas",
                         "崩溃报告"};
// Single words, looked up in a set instead of being searched for as phrases, so they skip
// `prepare`. Phrases such as "la semana pasada" and "in the last hour" contain words from this
// list; dropping stop words before the phrases are taken would stop those phrases from matching.
const Phrases stopWords{
    "which",     "what",         "when",        "where",     "who",      "did",   "does",     "do",      "apps",
    "app",       "applications", "application", "something", "anything", "talk",  "talked",   "talking", "connect",
    "connected", "connections",  "connection",  "servers",   "server",   "to",    "an",       "the",     "of",
    "lot",       "lots",         "much",        "data",      "my",       "me",    "show",     "list",    "is",
    "was",       "any",          "from",        "in",        "at",       "on",    "with",     "and",     "or",
    "quelles",   "quels",        "quelle",      "quel",      "ont",      "parle", "de",       "des",     "les",
    "la",        "le",           "du",          "beaucoup",  "données",  "vers",  "en",       "au",      "aux",
    "quand",     "quelque",      "chose",       "est",       "un",       "une",   "connecté", "montre",  "welche",
    "haben",     "daten",        "nach",        "zu",        "wann",     "hat",   "qué",      "cuáles",  "datos",
    "han",       "que"};

// The order counts when two locales give the same normalised name for different regions: the later
// locale overwrites the earlier one in `makeCountryNames`.
const char* const displayLocales[] = {"en", "fr", "de", "es", "pt", "it",      "ru",
                                      "uk", "pl", "tr", "sv", "nb", "zh-Hans", "ar"};

// Short and everyday names added on top of the locale data. They are written last, so they win
// over a locale's name that normalises to the same text.
const std::pair<const char*, const char*> extraCountryNames[] = {
    {"usa", "US"},   {"america", "US"}, {"britain", "GB"}, {"england", "GB"}, {"china", "CN"},
    {"chine", "CN"}, {"cina", "CN"},    {"китай", "CN"},   {"chiny", "CN"},   {"çin", "CN"},
    {"kina", "CN"},  {"中国", "CN"},    {"الصين", "CN"},
};

// Accepts exactly two upper-case ASCII letters, which keeps numeric area codes such as "419" out
// of the country list.
bool isLetterCode(const std::string& code) {
    return code.size() == 2 && std::ranges::all_of(code, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Collects names in a map keyed by normalised name, so each name leads to one code while one code
// may have many names. The map also hands the names over in a fixed order, which the stable sort
// keeps among names of equal length, so the result does not depend on the order of the region
// codes unless two regions share a name.
std::vector<HistoryVocabulary::CountryName> makeCountryNames() {
    std::map<std::string, std::string> codeByName;
    std::vector<std::string> codes = LocaleNames::regionCodes();
    std::erase_if(codes, [](const std::string& code) { return !isLetterCode(code); });
    for (const char* identifier : displayLocales) {
        const Locale locale(identifier);
        for (const std::string& code : codes) {
            // A region without a name in this locale is skipped; other locales can still supply
            // one.
            if (const auto name = LocaleNames::region(code, locale))
                codeByName[CommandInterpreter::normalize(*name)] = code;
        }
    }
    for (const auto& [name, code] : extraCountryNames) codeByName[CommandInterpreter::normalize(name)] = code;

    std::vector<HistoryVocabulary::CountryName> names;
    for (auto& [name, code] : codeByName) {
        // A one- or two-character name stays only if `isUnspaced` accepts it, as a name like "中国"
        // needs. Other names that short would too easily coincide with ordinary words in a
        // question.
        if (unicode::characterCount(name) >= 3 || CommandInterpreter::isUnspaced(name)) names.push_back({name, code});
    }
    // Longest first, so that "south sudan" (11) is tried before "sudan" (5). The count is in
    // characters, not bytes: "китай" counts as 5 although it takes 10 bytes in UTF-8, so names in
    // different scripts rank alike.
    std::ranges::stable_sort(names, std::greater<>(),
                             [](const HistoryVocabulary::CountryName& n) { return unicode::characterCount(n.name); });
    return names;
}

HistoryVocabulary build() {
    // The initialisers are positional and must follow the field order of `HistoryVocabulary`. Most
    // of the lists share one type, so swapping two of them would still compile and would silently
    // exchange their meanings. The final empty braces are `stopWords`, filled below.
    HistoryVocabulary vocabulary{
        HistoryVocabulary::prepare(today),
        HistoryVocabulary::prepare(yesterday),
        HistoryVocabulary::prepare(lastHour),
        HistoryVocabulary::prepare(thisWeek),
        HistoryVocabulary::prepare(lastWeek),
        HistoryVocabulary::prepare(sentWords),
        HistoryVocabulary::prepare(receivedWords),
        HistoryVocabulary::prepare(blockedWords),
        {{HostConcept::ads, HistoryVocabulary::prepare(adsWords)},
         {HostConcept::telemetry, HistoryVocabulary::prepare(telemetryWords)},
         {HostConcept::tracking, HistoryVocabulary::prepare(trackingWords)},
         {HostConcept::crashReports, HistoryVocabulary::prepare(crashWords)}},
        makeCountryNames(),
        {},
    };
    // Normalised like the phrases so that lookups with normalised words succeed; the set absorbs
    // words that become equal.
    for (const std::string& word : stopWords) vocabulary.stopWords.insert(CommandInterpreter::normalize(word));
    return vocabulary;
}

}  // namespace

// Initialisation of a function-local static is thread-safe: threads that arrive during the first
// call wait until `build()` has finished.
const HistoryVocabulary& HistoryVocabulary::shared() {
    static const HistoryVocabulary vocabulary = build();
    return vocabulary;
}

std::vector<std::string> HistoryVocabulary::prepare(const std::vector<std::string>& phrases) {
    std::vector<std::string> prepared;
    for (const std::string& phrase : phrases) {
        std::string normalized = CommandInterpreter::normalize(phrase);
        // The comparison is made after normalisation, so two spellings that normalise alike leave
        // one entry. An empty phrase must not get through, since a search for empty text succeeds
        // everywhere. The linear search is fine for lists of a few dozen entries.
        if (!normalized.empty() && std::ranges::find(prepared, normalized) == prepared.end()) {
            prepared.push_back(std::move(normalized));
        }
    }
    // Callers take the first phrase that occurs, so this order decides which of several
    // overlapping phrases wins.
    std::ranges::stable_sort(prepared, std::greater<>(),
                             [](const std::string& p) { return unicode::characterCount(p); });
    return prepared;
}

}  // namespace tolva
