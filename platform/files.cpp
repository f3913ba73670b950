// Placeholder until the platform lands.
namespace sms {}
