/*
 * Builds the benchmarks' document by appending numbered connection blocks to an XML declaration
 * and root start tag until the text reaches ten million bytes, then closes the root element.
 */
#include "generated_config.h"

std::string GeneratedConfig()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gateway_config version=\"2.1\">\r\n";
    // The size is checked before each block, so the last block runs past 10,000,000 bytes before
    // the closing tag is added; each block's number n shows up in its index, comment, user name
    // and password.
    for (int i = 0; text.size() < 10'000'000; ++i) {
        const std::string n = std::to_string(i);
        text += "  <connection index=\"" + n + "\" enabled='1'>\r\n"
                "    <!-- connection " + n + " -->\r\n"
                "    <type>PPPoE</type>\r\n"
                "    <vpi>8</vpi>\r\n"
                "    <vci>35</vci>\r\n"
                "    <encapsulation>LLC</encapsulation>\r\n"
                "    <ppp>\r\n"
                "      <username>user" + n + "@isp</username>\r\n"
                "      <password>p&amp;ss&lt;" + n + "&gt;</password>\r\n"
                "      <mtu>1492</mtu>\r\n"
                "      <keep_alive/>\r\n"
                "    </ppp>\r\n"
                "    <dhcp_server start=\"192.168.1.33\" end=\"192.168.1.254\" lease=\"86400\" />\r\n"
                "    <nat>1</nat>\r\n"
                "  </connection>\r\n";
    }
    return text + "</gateway_config>\r\n";
}
