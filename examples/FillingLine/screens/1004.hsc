<?xml version="1.0" encoding="utf-8"?>
<ScrInfo>
	<PartInfo PartType="keystoke" PartName="Key1">
		<General Area="4 4 40 40" Desc="Q" KeyCode="81" KeyText="Q" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key2">
		<General Area="44 4 80 40" Desc="W" KeyCode="87" KeyText="W" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key3">
		<General Area="84 4 120 40" Desc="E" KeyCode="13" KeyText="E" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key4">
		<General Area="124 4 160 40" Desc="R" KeyCode="82" KeyText="R" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key5">
		<General Area="164 4 200 40" Desc="T" KeyCode="84" KeyText="T" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key6">
		<General Area="204 4 240 40" Desc="Y" KeyCode="89" KeyText="Y" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key7">
		<General Area="244 4 280 40" Desc="U" KeyCode="85" KeyText="U" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key8">
		<General Area="284 4 320 40" Desc="I" KeyCode="73" KeyText="I" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key9">
		<General Area="324 4 360 40" Desc="O" KeyCode="79" KeyText="O" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key10">
		<General Area="364 4 400 40" Desc="P" KeyCode="80" KeyText="P" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key11">
		<General Area="4 44 40 80" Desc="A" KeyCode="65" KeyText="A" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key12">
		<General Area="44 44 80 80" Desc="S" KeyCode="83" KeyText="S" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key13">
		<General Area="84 44 120 80" Desc="D" KeyCode="68" KeyText="D" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key14">
		<General Area="124 44 160 80" Desc="F" KeyCode="70" KeyText="F" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key15">
		<General Area="164 44 200 80" Desc="G" KeyCode="71" KeyText="G" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key16">
		<General Area="204 44 240 80" Desc="H" KeyCode="72" KeyText="H" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key17">
		<General Area="244 44 280 80" Desc="J" KeyCode="74" KeyText="J" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key18">
		<General Area="284 44 320 80" Desc="K" KeyCode="75" KeyText="K" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key19">
		<General Area="324 44 360 80" Desc="L" KeyCode="76" KeyText="L" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key20">
		<General Area="364 44 400 80" Desc="B" KeyCode="8" KeyText="B" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key21">
		<General Area="4 84 40 120" Desc="Z" KeyCode="90" KeyText="Z" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key22">
		<General Area="44 84 80 120" Desc="X" KeyCode="88" KeyText="X" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key23">
		<General Area="84 84 120 120" Desc="C" KeyCode="27" KeyText="C" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key24">
		<General Area="124 84 160 120" Desc="V" KeyCode="86" KeyText="V" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key25">
		<General Area="164 84 200 120" Desc="B" KeyCode="8" KeyText="B" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key26">
		<General Area="204 84 240 120" Desc="N" KeyCode="78" KeyText="N" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key27">
		<General Area="244 84 280 120" Desc="M" KeyCode="77" KeyText="M" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key28">
		<General Area="284 84 320 120" Desc="." KeyCode="46" KeyText="." CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key29">
		<General Area="324 84 360 120" Desc="-" KeyCode="45" KeyText="-" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
	<PartInfo PartType="keystoke" PartName="Key30">
		<General Area="364 84 400 120" Desc="E" KeyCode="13" KeyText="E" CharSize="16 16" BorderColor="0x0 0" FrnColor="0x0 0" BgColor="0xc0c0c0 0" Pattern="1" />
	</PartInfo>
</ScrInfo>
