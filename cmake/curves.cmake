# The curves window draws with Qt Charts and writes its plot as SVG with Qt Svg; only the
# widgets library links them, the engine stays without.
find_package(Qt6 6.4 REQUIRED COMPONENTS Charts Svg)
target_link_libraries(rainledger_gui PUBLIC Qt6::Charts Qt6::Svg)
