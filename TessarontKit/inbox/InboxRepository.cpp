#include "TessarontKit/inbox/InboxRepository.h"

namespace tessaront {

Activity InboxRepository::activity(const CancellationToken& cancel) const {
    return decode<Activity>(m_api.send("GET", "/v1/activity", std::nullopt, cancel));
}

}
