// A DNS message as multicast DNS carries it: any bytes give the whole message or nothing.
#include "core/identity/dns_message.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Reading is all or nothing: an empty optional means the bytes were refused, and only a
    // message read whole goes on to the checks below.
    const std::optional<Dns::Message> message = Dns::read(bytes);
    if (!message)
        return 0;
    Fuzz::check(size <= std::size_t(Dns::maxMessageSize) &&
                    message->questions.size() + message->records.size() <= Dns::maxEntries,
                "a message read stays within the limits");
    // A name fits when each label has at most 63 bytes and the labels, with one length byte each,
    // total at most 255; for example, labels "a" and "bc" count 2 + 3 = 5.
    auto fits = [](const Dns::Name &name) {
        qsizetype length = 0;
        for (const QByteArray &label : name.labels) {
            if (label.size() > 63)
                return false;
            length += label.size() + 1;
        }
        return length <= 255;
    };
    for (const Dns::Question &question : message->questions)
        Fuzz::check(fits(question.name), "a question's name has labels of 63 bytes at most, 255 in all");
    for (const Dns::Record &record : message->records)
        Fuzz::check(fits(record.name) && fits(record.target),
                    "a record's names have labels of 63 bytes at most");
    // What the writer makes of the questions reads back as the same questions.
    const std::optional<Dns::Message> again = Dns::read(Dns::query(message->id, message->questions));
    // Only the questions are compared, since the query is written from the id and the questions
    // alone.
    Fuzz::check(again && again->questions.size() == message->questions.size(), "a query reads back");
    // Indexing again->questions[i] stays in range because the check above ends the run when the
    // counts differ.
    for (qsizetype i = 0; i < message->questions.size(); ++i)
        Fuzz::check(again->questions[i].name.equals(message->questions[i].name) &&
                        again->questions[i].type == message->questions[i].type,
                    "a query's questions read back unchanged");
    return 0;
}
