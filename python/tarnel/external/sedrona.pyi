from abc import ABCMeta, abstractmethod
from enum import Enum
from io import BytesIO, StringIO
from re import Pattern
from tarnel.errors import ExecutionError
from typing import Any, ClassVar, Literal, overload
from tarnel.errors import ModelError as ModelError
from tarnel.errors import ParsingError as ParsingError
from tarnel.errors import InternalError as InternalError
from tarnel.core import _post_on_addon_endpoint as _post_on_addon_endpoint
from tarnel.core import Color as Color
from tarnel.core import File as File
from tarnel.external.ostrel import ExternalProgram as ExternalProgram
from tarnel.external.ostrel import _JobContent as _JobContent
from tarnel.external.ostrel import _get_rendal_file_body as _get_rendal_file_body

_rendal_exception_map: dict[str, tuple[str, type[ExecutionError]]]

class SedronaAnalysis(ExternalProgram):
    """sedrona analysis of a .sli input file.

    Usage::

        input_file = File.from_data(input_text)  # or a model's generate_input_file()
        analysis = SedronaAnalysis(input_file=input_file)
        analysis.execute(timeout=10)
        output_file = analysis.get_output_file()
        sld_file = analysis.get_sld_file()

    :param input_file: the sedrona input file (.sli).

    :raises ExecutionError: when the calculation fails; its message tells more.
    """
    input_file: BytesIO | File
    def __init__(self, input_file: BytesIO | File) -> None: ...
    def _handle_execution_error(self, message: str | None) -> None: ...
    def _generate_job_content(self) -> _JobContent: ...
    @overload
    def get_output_file(self, extension: str | None = '.sld', *, as_file: Literal[False] = False) -> BytesIO | None:
        """The output file of the analysis; None when the worker sent none.

        :param extension: '.sld', '.slo', '.error.log' or '.err'.
        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_output_file(self, extension: str | None = '.sld', *, as_file: Literal[True]) -> File | None:
        """The output file of the analysis; None when the worker sent none.

        :param extension: '.sld', '.slo', '.error.log' or '.err'.
        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_output_file(self, extension: str | None = '.sld', *, as_file: bool = False) -> BytesIO | File | None:
        """The output file of the analysis; None when the worker sent none.

        :param extension: '.sld', '.slo', '.error.log' or '.err'.
        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_sld_file(self, *, as_file: Literal[False] = False) -> StringIO:
        """The .sld (result) file of the analysis.

        :param as_file: return as StringIO (default) or File.

        :raises ValueError: when the file cannot be obtained.
        """
    @overload
    def get_sld_file(self, *, as_file: Literal[True]) -> File:
        """The .sld (result) file of the analysis.

        :param as_file: return as StringIO (default) or File.

        :raises ValueError: when the file cannot be obtained.
        """
    @overload
    def get_sld_file(self, *, as_file: bool = False) -> StringIO | File:
        """The .sld (result) file of the analysis.

        :param as_file: return as StringIO (default) or File.

        :raises ValueError: when the file cannot be obtained.
        """

class CalculationModel(Enum):
    """Settlement calculation model of a model."""
    NEN_KOPPEJAN = 0
    NEN_BJERRUM = 1
    ISOTACHE = 2

class ConsolidationModel(Enum):
    """Consolidation model of a model."""
    DARCY = 0
    TERZAGHI = 1

class DrainType(Enum):
    """Kind of vertical drain."""
    STRIP = 0
    COLUMN = 1
    SAND_WALL = 2

class DrainGrid(Enum):
    """Grid in which the vertical drains are placed."""
    TRIANGULAR = 0
    RECTANGULAR = 1
    UNDETERMINED = 2

class DrainageSimpleMode:
    """Simple drainage schedule of a vertical drain."""
    begin_time: float
    end_time: float
    underpressure: float
    dewatering_head_or_pressure: float
    def __init__(self, begin_time: float, end_time: float, underpressure: float, dewatering_head_or_pressure: float) -> None:
        """Simple drainage schema; to be used in VerticalDrain.

        :param begin_time: Begin time [days].
        :param end_time: End time [days].
        :param underpressure: Underpressure [kPa].
        :param dewatering_head_or_pressure: Water head [m], or tube pressure [kPa] for drain type SAND_WALL.
        """

class Metadata:
    """Identification of the model written into the input file."""
    def __init__(self, file_name: str | None = '-', company: str | None = '-', created_by: str | None = '-', title_1: str | None = '-', title_2: str | None = '-', title_3: str | None = '-', write_date: bool = False, write_time: bool = False) -> None:
        """Data-class for defining metadata.

        :param file_name: Name of the input file.
        :param company: Company name.
        :param created_by: Author.
        :param title_1: Identification title 1 (max. 50 characters).
        :param title_2: Identification title 2 (max. 50 characters).
        :param title_3: Identification title 3 (max. 50 characters).
        :param write_date: True to write the current date, else 01/01/1900.
        :param write_time: True to write the current time, else 00:00:00.
        :raises ModelError: when a title has more than 50 characters.
        """
    def _serialize(self) -> dict[str, str]: ...

class _Material:
    gam_dry: float
    gam_wet: float
    def __init__(self, gam_dry: float, gam_wet: float, color: Color | None = None, **kwargs: Any) -> None: ...
    @property
    def color(self) -> Color: ...
    def _serialize(self, name: str) -> dict[str, Any]: ...

class _Point:
    def __init__(self, x: float, y: float) -> None: ...
    @property
    def x(self) -> float: ...
    @property
    def y(self) -> float: ...
    def __eq__(self, other: Any) -> bool: ...
    def __hash__(self) -> int: ...
    def __repr__(self) -> str: ...

class _Curve:
    def __init__(self, p1: _Point, p2: _Point) -> None: ...
    @property
    def p1(self) -> _Point: ...
    @property
    def p2(self) -> _Point: ...
    def __eq__(self, other: Any) -> bool: ...
    def __hash__(self) -> int: ...
    def __repr__(self) -> str: ...

class _CurveList:
    """Boundaries and Pl-lines are curve lists. """
    def __init__(self, curves: list[_Curve]) -> None: ...
    def __eq__(self, other: Any) -> bool: ...
    def __hash__(self) -> int: ...
    @property
    def curves(self) -> list[_Curve]: ...
    @property
    def points(self) -> list[_Point]: ...
    def area_above_horizontal(self, y: float = 0.0) -> float:
        """Area above horizontal line defined by y-coordinate. """

class _PlLine(_CurveList):
    """Piezometric level line. """

class _Boundary(_CurveList):
    """Boundary. """

class _Layer:
    def __init__(self, boundary_top: _Boundary, boundary_bottom: _Boundary, material: str, pl_line_top: _PlLine | int, pl_line_bottom: _PlLine | int) -> None: ...
    @property
    def material(self) -> str: ...
    @property
    def boundary_top(self) -> _Boundary: ...
    @property
    def boundary_bottom(self) -> _Boundary: ...
    @property
    def pl_line_top(self) -> _PlLine | int: ...
    @property
    def pl_line_bottom(self) -> _PlLine | int: ...

class _Vertical:
    def __init__(self, x: float) -> None: ...
    @property
    def x(self) -> float: ...
    def _serialize(self) -> dict[str, Any]: ...

class VerticalDrain:
    """Vertical drain options of a model."""
    range_from: float
    range_to: float
    bottom_position: float
    center_to_center: float
    width_diameter: float
    def __init__(self, drain_type: DrainType, range_from: float, range_to: float, bottom_position: float, center_to_center: float, width_diameter: float, thickness: float | None = None, position_drain: float | None = None, grid: DrainGrid | None = None, start_of_drainage: float | None = None, phreatic_level_in_drain: float | None = None, schedule: DrainageSimpleMode | list[tuple[float, float, float]] | None = None) -> None:
        """Data-class for setting vertical drain options.

        :param drain_type: Drain type.
        :param range_from: Range from which drainage takes place [m].
        :param range_to: Range to which drainage takes place [m].
        :param bottom_position: Position (depth) of the bottom of the drains [m].
        :param center_to_center: Centre-to-centre distance of the drains [m].
        :param width_diameter: Width of the drains, or their diameter for COLUMN [m].
        :param thickness: Thickness of a strip [m]; must be set for STRIP.
        :param position_drain: Drain position [m]; must be set for SAND_WALL with a schedule.
        :param grid: Drain grid; must be set for STRIP and COLUMN.
        :param start_of_drainage: Start of drainage [days]; must be set for a simple schedule and for no schedule.
        :param phreatic_level_in_drain: Phreatic level in the drain [m]; must be set for a simple schedule and for no schedule.
        :param schedule: A DrainageSimpleMode for a simple schedule, or a list of (time [days], underpressure [kPa], water head [m] for STRIP and COLUMN or tube pressure [kPa] for SAND_WALL) for a detailed schedule; None for no schedule.
        """
    @property
    def position_drain(self) -> float | None:
        """Drain position [m]; None when not set. """
    def _serialize(self) -> dict[str, Any]: ...

class _Geometry1D:
    phreatic_level: float | None
    def __init__(self, bottom_level: float, layers: list[tuple[float, str]], phreatic_level: float | None = None) -> None: ...
    @property
    def bottom_level(self) -> float: ...
    @property
    def top_level(self) -> float: ...
    @property
    def layers(self) -> list[tuple[float, str]]: ...
    def _serialize(self) -> dict[str, Any]: ...

class _Load(metaclass=ABCMeta):
    @abstractmethod
    def _serialize(self, name: str) -> dict[str, Any]: ...

class _NonUniformLoad(_Load):
    def __init__(self, name: str, points: list[tuple[float, float]], time: int = 0, end_time: int = 0, gamma_dry: float = 10.0, gamma_wet: float = 10.0, temporary: bool = False) -> None: ...
    @property
    def points(self) -> list[tuple[float, float]]: ...
    def _serialize(self, name: str) -> dict[str, Any]: ...

class _OtherLoad(_Load):
    @abstractmethod
    def _serialize(self, name: str) -> dict[str, Any]: ...

class _UniformLoad(_OtherLoad):
    time: int
    unit_weight: float
    height: float
    y_application: float
    def __init__(self, time: int, unit_weight: float, height: float, y_application: float) -> None: ...
    def _serialize(self, name: str | None) -> dict[str, Any]: ...

class _Model(metaclass=ABCMeta):
    _SOIL_VERSION: ClassVar[int]
    _GEOMETRY_VERSION: ClassVar[int]
    _SEDRONA_VERSION: ClassVar[int]
    _DEFAULT_MATERIALS: ClassVar[dict[str, tuple[float, float, Color]]]
    _DEFAULT_VERTICAL_DRAIN: ClassVar[VerticalDrain]
    @abstractmethod
    def __init__(self, calculation_model: CalculationModel, consolidation_model: ConsolidationModel, create_default_materials: bool = True, *, natural_strain: bool = False, reliability_analysis: bool = False, fit_for_settlement_plate: bool = False, horizontal_displacements: bool = False, limits: tuple[float, float] = (0.0, 100.0), water_unit_weight: float = 9.81, verticals_discretization: int = 100, verticals_z_coordinate: float = 0.0, maintain_profile: bool = False, profile_time: int = 0, profile_unit_weight_above_phreatic_level: float = 10.0, profile_unit_weight_below_phreatic_level: float = 10.0, end_of_settlement_calculation: int = 10000, stress_distribution_loads: bool = False, vertical_drain: VerticalDrain | None = None) -> None: ...
    @property
    def materials(self) -> dict[str, _Material]: ...
    @property
    def verticals(self) -> list[_Vertical]: ...
    def create_material(self, name: str, gam_dry: float, gam_wet: float, color: Color | None = None, *, initial_void_ratio: float = 0.0, cohesion: float = 0.0, phi: float = 0.0, precon_isotache_type: int = 0, precon_koppejan_type: int = 0, use_equivalent_age: int = 0, equivalent_age: float = 0.0, pc: float = 0.0, ocr: float = 1.0, pop: float = 0.0, limit_stress: float = 1.0, drained: int = 0, ap_as_approximation_by_cp_cs: int = 0, cv: float = 10.0, permeability_ver: float = 0.05, permeability_hor_factor: float = 1.0, storage_type: int = 0, permeability_strain_modulus: float = 1000000000000000.0, use_prob_defaults: int = 1, std_gam_dry: float = 0.0, std_gam_wet: float = 0.0, std_cv: float = 0.0, std_pc: float = 0.0, std_pri_comp_index: float = 0.0, std_sec_comp_index: float = 0.0, std_sec_comp_rate: float = 0.0, std_ocr: float = 0.0, std_permeability_ver: float = 0.0, std_pop: float = 0.0, std_permeability_hor_factor: float = 0.0, std_initial_void_ratio: float = 0.0, std_permeability_strain_modulus: float = 0.0, std_limit_stress: float = 0.0, std_cp: float = 0.0, std_cp1: float = 0.0, std_cs: float = 0.0, std_cs1: float = 0.0, std_ap: float = 0.0, std_asec: float = 0.0, std_car: float = 0.0, std_ca: float = 0.0, std_r_ratio: float = 0.0, std_c_ratio: float = 0.0, std_s_ratio: float = 0.0, std_cr_index: float = 0.0, std_cc_index: float = 0.0, std_csw_index: float = 0.0, dist_gam_dry: int = 2, dist_gam_wet: int = 2, dist_cv: int = 2, dist_pc: int = 2, dist_pri_comp_index: int = 2, dist_sec_comp_index: int = 2, dist_sec_comp_rate: int = 2, dist_ocr: int = 2, dist_permeability_ver: int = 2, dist_pop: int = 2, dist_permeability_hor_factor: int = 2, dist_initial_void_ratio: int = 2, dist_permeability_strain_modulus: int = 2, dist_limit_stress: int = 2, dist_cp: int = 2, dist_cp1: int = 2, dist_cs: int = 2, dist_cs1: int = 2, dist_ap: int = 2, dist_asec: int = 2, dist_car: int = 2, dist_ca: int = 2, dist_r_ratio: int = 2, dist_c_ratio: int = 2, dist_s_ratio: int = 2, dist_cr_index: int = 2, dist_cc_index: int = 2, dist_csw_index: int = 2, cor_cp_cp1: float = 0.0, cor_cs_cp1: float = 0.0, cor_cs1_cp1: float = 0.0, cor_ap_cp1: float = 0.0, cor_asec_cp1: float = 0.0, cor_cr_index_cc_index: float = 0.0, cor_r_ratio_c_ratio: float = 0.0, cor_ca_cc_index_or_c_ratio: float = 0.0, cor_pri_comp_index_sec_comp_index: float = 0.0, cor_sec_comp_rate_sec_comp_index: float = 0.0, cp: float = 1.0, cp1: float = 1.0, cs: float = 1.0, cs1: float = 1.0, ap: float = 1.0, asec: float = 1.0, car: float = 0.0, ca: float = 1.0, comp_ratio: int = 1, r_ratio: float = 1.0, c_ratio: float = 1.0, s_ratio: float = 0.0, cr_index: float = 1.0, cc_index: float = 1.0, csw_index: float = 0.0, pri_comp_index: float = 0.01, sec_comp_index: float = 0.1, sec_comp_rate: float = 0.005, horizontal_behaviour_type: int = 2, elasticity: float = 1000.0, default_elasticity: int = 1) -> None: ...
    def create_uniform_load(self, name: str | None, time: int, unit_weight: float, height: float, y_application: float) -> None: ...
    def set_calculation_times(self, *time: int) -> None: ...
    def _generate_input(self, metadata: Metadata | None = None, dissipation_calculation: _Vertical | None = None) -> dict[str, Any]: ...
    @overload
    def generate_input_file(self, metadata: Metadata | None = None, *, dissipation_calculation: _Vertical | None = None, as_file: Literal[False] = False) -> BytesIO: ...
    @overload
    def generate_input_file(self, metadata: Metadata | None = None, *, dissipation_calculation: _Vertical | None = None, as_file: Literal[True]) -> File: ...
    @overload
    def generate_input_file(self, metadata: Metadata | None = None, *, dissipation_calculation: _Vertical | None = None, as_file: bool = False) -> BytesIO | File: ...
    def _validate(self) -> None: ...
    def _add_other_load(self, name: str, load: _OtherLoad) -> None: ...
    @abstractmethod
    def _serialize(self) -> dict[str, Any]: ...
    def _serialize_materials(self) -> list[dict[str, Any]]: ...
    def _serialize_verticals(self) -> list[dict[str, Any]]: ...
    def _serialize_non_uniform_loads(self) -> list[dict[str, Any]]: ...
    def _serialize_other_loads(self) -> list[dict[str, Any]]: ...
    @property
    @abstractmethod
    def _min_vertical_drains(self) -> float:
        """Lower limit in vertical direction for the vertical drains. """
    @property
    @abstractmethod
    def _max_vertical_drains(self) -> float:
        """Upper limit in vertical direction for the vertical drains. """

class Model1D(_Model):
    """Model for a 1D Sedrona analysis.

    Example::

        model = Model1D(CalculationModel.NEN_KOPPEJAN, ConsolidationModel.TERZAGHI)
        model.create_material('My Sand', 18, 20, cv=12)
        model.update_geometry(-1.0, [(1.0, 'Loam'), (0.0, 'My Sand')], phreatic_level=-3.0)
        model.create_uniform_load('load 1', 0, 18, 1.5, 1.0)
        input_file = model.generate_input_file()
    """
    def __init__(self, calculation_model: CalculationModel, consolidation_model: ConsolidationModel, create_default_materials: bool = True, *, natural_strain: bool = False, water_unit_weight: float = 9.81, verticals_discretization: int = 100, verticals_z_coordinate: float = 0.0, maintain_profile: bool = False, profile_unit_weight_above_phreatic_level: float = 10.0, profile_unit_weight_below_phreatic_level: float = 10.0, end_of_settlement_calculation: int = 10000, vertical_drain: VerticalDrain | None = None) -> None:
        """:param calculation_model: Calculation model.
        :param consolidation_model: Consolidation model.
        :param create_default_materials: True to start with the default materials.
        :param natural_strain: True for natural strain, False for linear strain.
        :param water_unit_weight: Unit weight of water [kN/m3].
        :param verticals_discretization: Discretization of the verticals (5 - 500).
        :param verticals_z_coordinate: z-coordinate of the verticals.
        :param maintain_profile: Maintain profile.
        :param profile_unit_weight_above_phreatic_level: Unit weight of the profile above the phreatic level [kN/m3].
        :param profile_unit_weight_below_phreatic_level: Unit weight of the profile below the phreatic level [kN/m3].
        :param end_of_settlement_calculation: End of the settlement calculation [days].
        :param vertical_drain: Vertical drain options; None for no vertical drains.
        """
    @property
    def bottom_level(self) -> float:
        """Bottom level of the bottom-most layer [m]."""
    @property
    def top_level(self) -> float:
        """Top level of the top-most layer [m]."""
    @property
    def layers(self) -> list[tuple[float, str]]:
        """The layers from top to bottom as (top level [m], material name)."""
    @property
    def phreatic_level(self) -> float | None:
        """The phreatic level [m]; None when there is none."""
    def update_geometry(self, bottom_level: float, layers: list[tuple[float, str]], phreatic_level: float | None = None) -> None:
        """Replaces the geometry.

        :param bottom_level: Bottom level of the bottom-most layer [m].
        :param layers: Layers from top to bottom as (top level [m], name of an existing material).
        :param phreatic_level: Phreatic level [m].
        """
    def _serialize(self) -> dict[str, Any]: ...
    @property
    def _min_vertical_drains(self) -> float: ...
    @property
    def _max_vertical_drains(self) -> float: ...

class Model2D(_Model):
    """Model for a 2D Sedrona analysis.

    Example::

        drain = VerticalDrain(DrainType.SAND_WALL, 10, 90, -8, 1, 0.1, position_drain=-1, start_of_drainage=0, phreatic_level_in_drain=0)
        model = Model2D(CalculationModel.NEN_KOPPEJAN, ConsolidationModel.TERZAGHI,
                        [(0, -10), (100, -10)], vertical_drain=drain)
        left, right = model.create_point(0, -2), model.create_point(100, -2)
        phreatic = model.create_pl_line([left, right], is_phreatic=True)
        low = model.create_pl_line([model.create_point(0, -4), model.create_point(100, -4)])
        for level in (-6, -3, 0):
            top = [model.create_point(0, level), model.create_point(100, level)]
            model.create_layer(top, 'Sand', phreatic, low)
        for x in (25, 50, 75):
            model.create_vertical(x)
        model.create_non_uniform_load('dike', [(0, 0), (50, 3), (100, 0)])
        model.set_calculation_times(10, 100, 1000)
        input_file = model.generate_input_file()
    """
    def __init__(self, calculation_model: CalculationModel, consolidation_model: ConsolidationModel, boundary_bottom: list[tuple[float, float]], create_default_materials: bool = True, *, natural_strain: bool = False, limits: tuple[float, float] = (0.0, 100.0), water_unit_weight: float = 9.81, verticals_discretization: int = 100, verticals_z_coordinate: float = 0.0, maintain_profile: bool = False, profile_time: int = 0, profile_unit_weight_above_phreatic_level: float = 10.0, profile_unit_weight_below_phreatic_level: float = 10.0, end_of_settlement_calculation: int = 10000, stress_distribution_loads: bool = False, vertical_drain: VerticalDrain | None = None) -> None:
        """:param calculation_model: Calculation model.
        :param consolidation_model: Consolidation model.
        :param boundary_bottom: Points of the bottom boundary as (x, y) [m], left to right.
        :param create_default_materials: True to start with the default materials.
        :param natural_strain: True for natural strain, False for linear strain.
        :param limits: Left and right limit of the geometry [m].
        :param water_unit_weight: Unit weight of water [kN/m3].
        :param verticals_discretization: Discretization of the verticals (5 - 500).
        :param verticals_z_coordinate: z-coordinate of the verticals.
        :param maintain_profile: Maintain profile.
        :param profile_time: Time of the profile [days].
        :param profile_unit_weight_above_phreatic_level: Unit weight of the profile above the phreatic level [kN/m3].
        :param profile_unit_weight_below_phreatic_level: Unit weight of the profile below the phreatic level [kN/m3].
        :param end_of_settlement_calculation: End of the settlement calculation [days].
        :param stress_distribution_loads: True for 'Simulate', False for 'None'.
        :param vertical_drain: Vertical drain options; None for no vertical drains.
        """
    @property
    def _curves(self) -> list[_Curve]:
        """The unique curves of the boundaries and pl-lines. """
    def create_point(self, x: float, y: float) -> _Point:
        """A point for boundaries and pl-lines.

        :param x: x-coordinate [m].
        :param y: y-coordinate [m].
        """
    def create_pl_line(self, points: list[_Point], is_phreatic: bool = False) -> _PlLine:
        """A piezometric level line.

        :param points: Points of the pl-line, left to right.
        :param is_phreatic: True to make it the phreatic line.
        """
    def create_layer(self, boundary_top: list[_Point], material: str, pl_line_top: _PlLine | int, pl_line_bottom: _PlLine | int) -> _Layer:
        """A layer, created from bottom to top.

        :param boundary_top: Points of the top boundary, left to right.
        :param material: Name of an existing material.
        :param pl_line_top: A pl-line, 0 for no pressure or 99 for interpolation.
        :param pl_line_bottom: A pl-line, 0 for no pressure or 99 for interpolation.
        """
    def create_vertical(self, x: float) -> _Vertical:
        """A vertical.

        :param x: x-coordinate [m].
        """
    def create_non_uniform_load(self, name: str, points: list[tuple[float, float]], time: int = 0, end_time: int = 0, gamma_dry: float = 10.0, gamma_wet: float = 10.0, temporary: bool = False) -> _NonUniformLoad:
        """A non-uniform load of soil self weight.

        :param name: Name of the load (max. 25 characters).
        :param points: (x, y) points [m], left to right; the first and the last on a boundary point or a point of another non-uniform load.
        :param time: Day the load is laid down [days]; -1 for an initial load.
        :param end_time: Day a temporary load is removed [days].
        :param gamma_dry: Total unit weight above the phreatic level [kN/m3].
        :param gamma_wet: Total unit weight below the phreatic level [kN/m3].
        :param temporary: True for a temporary load.
        """
    def _create_curves(self, points: list[_Point]) -> list[_Curve]: ...
    def _create_curve(self, p1: _Point, p2: _Point) -> _Curve: ...
    def _create_boundary(self, points: list[_Point]) -> _Boundary: ...
    def _validate(self) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...
    def _serialize_points(self) -> list[list[float]]: ...
    def _serialize_curves(self) -> list[list[int]]: ...
    def _serialize_boundaries(self) -> list[list[int]]: ...
    def _serialize_pl_lines(self) -> list[list[int]]: ...
    def _serialize_layers(self) -> list[dict[str, Any]]: ...
    @property
    def _min_vertical_drains(self) -> float: ...
    @property
    def _max_vertical_drains(self) -> float: ...

class OutputFileParser:
    """Class to extract results from a sedrona output file (.sld).

    Usage::

        parser = OutputFileParser(sld_file)
        results = parser.vertical_results
        residual_times = parser.residual_times
    """
    _FILE_NAME_PATTERN: ClassVar[Pattern[str]]
    _RESULTS_PATTERN: ClassVar[Pattern[str]]
    _VERTICAL_PATTERN: ClassVar[Pattern[str]]
    _COORDINATE_PATTERN: ClassVar[Pattern[str]]
    _TIME_SETTLEMENT_PER_LOAD_PATTERN: ClassVar[Pattern[str]]
    _DEPTHS_PATTERN: ClassVar[Pattern[str]]
    _LEAKAGES_PATTERN: ClassVar[Pattern[str]]
    _DRAINED_LAYERS_PATTERN: ClassVar[Pattern[str]]
    _STRESSES_PATTERN: ClassVar[Pattern[str]]
    _TIME_DEPENDENT_DATA_PATTERN: ClassVar[Pattern[str]]
    _VERTICAL_DATA_AT_TIME: ClassVar[Pattern[str]]
    _RESIDUAL_SETTLEMENTS_PATTERN: ClassVar[Pattern[str]]
    def __init__(self, sld_file: StringIO) -> None: ...
    @property
    def raw_results(self) -> str:
        """Raw result data; specific data can be taken with the other members. """
    @property
    def vertical_results(self) -> dict[int, dict[str, Any]]:
        """The results for all verticals: coordinates, depths, leakages and drained layers (empty for some models), stresses (depending on the model, e.g. an initial total stress column), time-settlement per load (time in days, one settlement column per load in kPa) and vertical data per time (depending on the model, e.g. a settlement column). """
    @property
    def residual_times(self) -> dict[int, dict[str, list[float]]]:
        """The residual times per vertical, e.g. Settlement and Time. """
    @classmethod
    def _parse_results(cls, sld_file: str) -> str: ...
    @classmethod
    def _parse_verticals(cls, results: str) -> dict[int, dict[str, Any]]: ...
    @classmethod
    def _parse_vertical(cls, vertical: str) -> dict[str, Any]: ...
    @classmethod
    def _parse_residual_settlements(cls, results: str) -> dict[int, dict[str, list[float]]]: ...
